#pragma once

#include <optional>
#include <string>

namespace db {

// The deletion of a database's rollback journal is the commit point: once the journal is
// gone, the transaction is in the file for good. When the deletion answers with an error (a
// network share that dropped, or whose answer was lost on the way back), SQLite reports the
// commit as failed and gives its lock up right afterwards. Whether the commit happened is
// told by whether the journal is still there, and only while that lock is held: once it is
// given up, another workstation may roll the journal back or begin one of its own. So the
// file layer looks for the journal at once, and the database file takes what it found when
// SQLite gives its lock up (see kCommitEndedControl in page_prefetch.h).
enum class JournalFound {
    Gone,     // the commit is in the file
    There,    // the commit failed; the journal takes it back
    Unknown,  // the file system could not be asked (the share is still down)
};

// Looks for the journal at `path`, asking the file system's server where the file lies on
// a network share: an open is answered by it, where a look at the file's attributes may be
// answered from what the client remembers.
JournalFound lookForJournal(const char* path);

// True for the name SQLite gives the rollback journal of a database.
bool isRollbackJournal(const char* path);

// Notes what was found after a failed deletion of the journal at `journalPath`, for the
// database beside it; taken by the database's file at the end of the write transaction, and
// forgotten when the next one begins.
void noteFailedJournalDeletion(const char* journalPath, JournalFound found);
std::optional<JournalFound> takeFailedJournalDeletion(const std::string& databasePath);
void forgetFailedJournalDeletion(const std::string& databasePath);

}  // namespace db

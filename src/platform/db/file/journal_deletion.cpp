#include "platform/db/file/journal_deletion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace db {

namespace {

constexpr const char* kJournalSuffix = "-journal";

// What was found after failed deletions, by the path of the database whose journal it was.
// Only a connection holding a database's writer lock deletes its journal, and one process
// holds that lock through one connection at a time.
std::mutex foundMutex;
std::unordered_map<std::string, JournalFound> foundByDatabase;

}  // namespace

JournalFound lookForJournal(const char* path) {
    int fd = -1;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd >= 0) {
        // A descriptor of the journal holds none of the database's locks: closing it drops
        // nothing.
        ::close(fd);
        return JournalFound::There;
    }
    return errno == ENOENT ? JournalFound::Gone : JournalFound::Unknown;
}

bool isRollbackJournal(const char* path) {
    const size_t length = std::strlen(path);
    const size_t suffix = std::strlen(kJournalSuffix);
    return length > suffix && std::strcmp(path + length - suffix, kJournalSuffix) == 0;
}

void noteFailedJournalDeletion(const char* journalPath, JournalFound found) {
    std::string database(journalPath);
    database.resize(database.size() - std::strlen(kJournalSuffix));
    const std::lock_guard<std::mutex> lock(foundMutex);
    foundByDatabase[database] = found;
}

std::optional<JournalFound> takeFailedJournalDeletion(const std::string& databasePath) {
    const std::lock_guard<std::mutex> lock(foundMutex);
    const auto it = foundByDatabase.find(databasePath);
    if (it == foundByDatabase.end())
        return std::nullopt;
    const JournalFound found = it->second;
    foundByDatabase.erase(it);
    return found;
}

void forgetFailedJournalDeletion(const std::string& databasePath) {
    const std::lock_guard<std::mutex> lock(foundMutex);
    foundByDatabase.erase(databasePath);
}

}  // namespace db

#pragma once

namespace db {

// The file layer every connection of the program opens its database with: the system's
// own, except that a rollback journal gathers its writes and hands them on in one piece
// when SQLite next syncs, reads, sizes, truncates or closes it. SQLite writes each page it
// saves to the journal in three writes (its number, its bytes, a checksum); on a network
// share every write is a round trip, so a booking's journal took three times as many
// round trips as pages. Nothing changes on the disk before the sync that SQLite waits for
// anyway, so a crash loses no more than it would have. The database file reads the pages
// it needs again after another connection's change in parallel (page_prefetch.h). A journal
// whose deletion fails is looked for at once, to tell whether its commit happened
// (journal_deletion.h); a read of a journal that fails with EIO is told as a failed read, not
// as a damaged database (forwardRead in wrapped_file.h).
// Registered on first use.
const char* journalGatheringVfs();

}  // namespace db

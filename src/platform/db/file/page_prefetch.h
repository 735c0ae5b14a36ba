#pragma once

#include <sqlite3.h>

namespace db {

// A database file opened through the program's file layer. When another connection has
// changed the file, SQLite forgets every page it holds and reads again, one page after the
// other, each that the next statements need; on a network share every read is a round trip.
// Once SQLite has found the change (the file's change counter, read under the shared lock
// that keeps the file as it is until it is released), such a file reads the pages that its
// connection read after each of the two changes before at once, in parallel reads, and
// hands them to SQLite when it asks: a view's refresh waits for a few round trips instead
// of one per page; a workstation that takes its turn to write after another's booking gets
// the pages its last bookings went through the same way. A page fetched is used only under
// the lock it was fetched under. A file whose reads are quick (a local disk) reads as SQLite
// asks.
//
// On such a slow file the pages a commit writes are handed on together when SQLite syncs
// the file, in the order of their place in the file, and pages that follow one another as
// one write: a round trip for each run of pages instead of each page.
//
// Such a file also keeps a copy of the pages it read or wrote after its lock is released.
// When another workstation's commits have changed the file, the records they left beside it
// (change_record.h) name the pages they wrote: those are read again and the rest is taken
// from the copies, as long as the records lead from the copies' version to the file's.
// A connection asks for the record of its commit with kRecordCommitControl, after the
// commit and while it holds its turn to write (write_turn.h), so that no other record is
// being written at once.
//
// The rules the copies and the fetched pages rest on; a change must keep each of them:
// - Every commit raises the change counter, and with it the 16 version bytes that SQLite
//   reads under each new lock; the layer reads the mark (the first page's user version)
//   in the same read. A page fetched or kept is of one version and one mark, and is used
//   only while the file holds both: a copy of the file put back in place and committed to
//   as often as it went back has the version but not the mark, and SQLite, which compares
//   the version alone, is told of a change as well, so that it forgets its own pages.
// - A record is written only for a commit that is in the file for good: after COMMIT has
//   returned as done, never for one that failed or whose lock could not be given up.
//   Copies follow records only where one, and only one, leads from each state to the
//   next; a commit without a record (another program, a connection without the turn, more
//   commits than the records have slots) drops them all.
// - Every fetch ends under the lock it was started under: an unlock, a write, a truncation
//   and a sync wait for the reads under way, and what was fetched goes with the lock. A
//   read after the lock is gone could see another workstation's uncommitted pages, which
//   its rollback takes back without raising the counter.
// - No write failure is swallowed: writes gathered are handed on by calls whose result
//   SQLite ignores as well (a size hint, an unlock), so once one fails every later call of
//   the transaction fails the same way, up to its commit (its unlock and close still give
//   the lock and the file up); SQLite rolls it back by its journal. Every hand-on comes before
//   SQLite's sync, which the program's connections never turn off.
constexpr int kRecordCommitControl = 0x5645'0001;

// Answers in an int (a CommitEnd) how the last write transaction ended, for a commit that
// SQLite reported as failed. It is in the file when all its writes were handed on and the
// journal was deleted, though the release of the writer's lock that follows failed, or though
// the deletion answered with an error and the journal was found gone (journal_deletion.h);
// whether it is can't be told when the journal could not be looked for then. Otherwise it
// failed: a write that failed, a journal still there, a lock call that fails anywhere else
// (taking the read lock before a statement writes anything, too).
constexpr int kCommitEndedControl = 0x5645'0002;
enum CommitEnd : int {
    kCommitFailed = 0,
    kCommitSavedBeforeDrop = 1,
    kCommitOutcomeUnknown = 2,
};

// Answers in an int whether reads of the file take long (a network share), as measured on
// its last reads.
constexpr int kSlowFileControl = 0x5645'0003;

// Answers in an int whether a release of a lock on the file failed since it was last asked
// (the share dropped as SQLite gave the lock up). SQLite does not look at the result of the
// release that gives its last lock up, at the end of a statement or of a commit; the share
// may keep that lock, and holds the other workstations' saves out with it, until the handle
// is closed.
constexpr int kLockLeftControl = 0x5645'0004;

// `file` is laid out as prefetchingWrapperSize() bytes followed by the system layer's file.
int openPrefetchingDatabase(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file,
                            int flags, int* outFlags);
int prefetchingWrapperSize();

// For tests: moments of the file layer at which a test can make the thread that reaches
// them wait, to place another workstation's step exactly between them. Nothing happens
// unless a test sets a hook (nullptr takes it away).
enum class LayerMoment {
    FetchedReadStarts,  // a page fetched ahead is about to be read (on a pool thread)
    FetchedReadDone,    // it has been read and is not yet handed to SQLite
    RecordWriteStarts,  // a commit is in the file for good; its record is written next
    TimedReadStarts,    // a read whose time tells whether the file is slow starts
    ReopenFailed,       // a call found its handle closed by a renewal and could not open it again
};
using LayerHook = void (*)(LayerMoment moment);
void setLayerHook(LayerHook hook);
// Makes the thread wait at `moment` where a test has set a hook (system_handle.cpp's moments).
void reachLayerMoment(LayerMoment moment);

}  // namespace db

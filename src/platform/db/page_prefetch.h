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
constexpr int kRecordCommitControl = 0x5645'0001;

// `file` is laid out as prefetchingWrapperSize() bytes followed by the system layer's file.
int openPrefetchingDatabase(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file,
                            int flags, int* outFlags);
int prefetchingWrapperSize();

}  // namespace db

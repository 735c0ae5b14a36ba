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
// `file` is laid out as prefetchingWrapperSize() bytes followed by the system layer's file.
int openPrefetchingDatabase(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file,
                            int flags, int* outFlags);
int prefetchingWrapperSize();

}  // namespace db

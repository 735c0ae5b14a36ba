#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "platform/db/maintenance.h"

namespace db {

class Connection;

// The bytes of a damaged database file, as the copy that a repair keeps holds them.
struct DamagedFile {
    QString name;  // of the copy, for the error of a read that failed
    qint64 size = 0;
    // Reads `length` bytes at `offset`; false where they could not be read. Where the disk under
    // the share could not read the file, the copy holds zeros.
    std::function<bool(char* into, int length, qint64 offset)> read;
};

// Copies every row of the damaged file that reads whole into `to`, an empty database of the
// program inside an open transaction, with the tables, indexes, views and triggers the damaged
// file's schema names, and tells in `report` what it kept and lost. `programSchema` names a new
// database of the program as this version makes it ("" for none): what the damaged file's own
// schema no longer tells is taken from there, so that the new file has every table and index of
// the program.
//
// It reads the file for itself, page by page and cell by cell, by SQLite's file format, never
// through SQLite: so it needs no header and no schema that SQLite can open.
// - The header gives the page size and the free list; where it can't be read, the page size is
//   found from the pages, and the free list is not trusted.
// - The schema is read from page 1's tree. Where that does not read whole, every page is read
//   once more to find the leaves of the schema by their records' shape, and the trees whose
//   schema row is lost by their pages' shape: a table's by the kinds of its records' values, an
//   index's by its entries' kinds and their agreement with the rows of its table, a table's
//   without row ids by its records in pages of an index's kind. A tree that fits no table, or
//   more than one, is kept as a table of its own (foundTables), so is a tree of an index's kind
//   whose records end with no row id (another program's table without row ids). A table whose
//   tree is not found held no row where every page but the schema's reads whole and no tree
//   found fits it.
// - Each table is walked from its root through the interior pages that read whole. A page that
//   gives no whole cell to the tree or the overflow chain that reached it (a pointer that damage
//   changed) is given back, for the tree it belongs to and the sweep; each page is read from the
//   file once (twice where the schema was searched for), so that a repair always ends.
// - Each cell is checked: it lies on its page, its record fills its payload exactly, its id is
//   above 0 and within the bounds of its parent, no sector of zeros lies in it, each value is of
//   the kind its column stores, and its indexed columns agree with what the file's indexes hold
//   for its id. A value the program itself would not have written (column_rule.h) counts against
//   the row only where no entry of a whole index vouches for it. A row no index of its table
//   names, where one reads whole, is no row of the file.
// - A table leaf no tree reaches (its parent damaged) is given to the one table whose rows it
//   holds: kept where every row on it is named by a whole index of that table, agrees with every
//   entry that names it, and no other page offers the same id (a deleted row stands in no index);
//   otherwise, and in a table without an index, where nothing tells its rows from deleted ones,
//   its rows are listed as lost, never kept.
// - Each lost row that an index names is listed with what every index tells of it.
//
// `progress` is given the share of pages read, from 0 to 100.
// Raises 3343 where the file is no database of the program at all (readsAsProgramFile), and what
// `to` raises.
void salvageDamagedFile(const DamagedFile& file, Connection& to, const QString& programSchema,
                        RepairReport& report, const RepairProgress& progress);

// Whether the file is a database of the program, however damaged: its header names the
// program's application id, or its schema a table of the program (`programSchema`, as above), or
// a leaf of it reads as a table of the program. Without a program schema: whether its header and
// schema read. Reads no more than it must to tell.
bool readsAsProgramFile(const DamagedFile& file, const QString& programSchema);

}  // namespace db

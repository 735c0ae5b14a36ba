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
// file's schema names, and tells in `report` what it kept and lost.
//
// It reads the file for itself, page by page and cell by cell, by SQLite's file format: each page
// once, so that it always ends. The pages each table owns are those its root reaches through
// interior pages that read whole; a table leaf that no such page reaches (its parent damaged) is
// given to the table whose rows it holds, where every id on it lies in the range the damaged page
// covered, no other leaf holds one of them and the table's indexes, where they read, name each;
// a page on the free list is never taken, and where the free list itself is damaged, such a leaf's
// rows are only told as lost. Each cell is checked before its row is kept: it lies on its page,
// its record fills its payload exactly, its id is above 0 and within the bounds of its parent,
// no sector of zeros (a torn write, or a part the disk could not read) lies in it, each value is
// one the program could have written to its column, and its indexed columns agree with what the
// file's indexes hold for its id. A row that fails is lost, never kept with other values, and a
// row no index of its table names, where one reads whole, is no row of the file.
//
// `progress` is given the share of pages read, from 0 to 100.
// Raises 3343 where the file's header or schema can't be read, and what `to` raises.
void salvageDamagedFile(const DamagedFile& file, Connection& to, RepairReport& report,
                        const RepairProgress& progress);

}  // namespace db

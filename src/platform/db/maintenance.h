#pragma once

#include <QString>

namespace db {

// Care of a database file as a whole. Each function raises DbError: 3343 for a file that is
// not a database of the program, 3045 while another connection holds the file, 3051 when a
// file can't be written, and SQLite's message for other failures. None of them removes the
// only sound copy of the data.

// Writes a compacted copy of source to target (which must not exist): unused pages are
// dropped and every table and index is written afresh. Source stays open exclusively
// while the copy is made, so that no other workstation changes it meanwhile; the copy is
// checked before the function returns.
void compactDatabase(const QString& source, const QString& target);

// Repairs a database file in place. A sound file only gets its indexes rebuilt. A damaged
// one is rebuilt from what can still be read: the tables, indexes and rows that SQLite
// reads are copied into a new file, which replaces the damaged one when it checks sound;
// the damaged file is kept beside it as "<name>.damaged".
void repairDatabase(const QString& path);

// Copies a database file while other workstations keep working on it, through SQLite's
// online backup. The copy is written under a temporary name in the target's folder,
// checked, and then renamed over the target.
void backupDatabase(const QString& source, const QString& target);

}  // namespace db

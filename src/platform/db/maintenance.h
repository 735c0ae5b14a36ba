#pragma once

#include <QString>

namespace db {

class Database;

// Care of a database file as a whole. Each function raises DbError: 3343 for a file that is
// not a database of the program, 3045 while another connection holds the file, 3051 when a
// file can't be written, and SQLite's message for other failures. None of them renames or
// deletes the live file, removes the only sound copy of the data, or leaves a half-written
// file under a name that counts: every new file is written under a temporary name,
// checked, and renamed over its target in one step.

// Compacts the database in place on `exclusive`, a connection opened with
// OpenMode::Exclusive: first a copy of the file as it stands is written to keptCopy, then
// unused pages are dropped and every table and index is written afresh (in the journal, so
// that an interruption leaves the file as it was). The compacted file is checked before
// the function returns. The connection stays open and exclusive.
void compactDatabase(Database& exclusive, const QString& keptCopy);

// Repairs the database in place on `exclusive`. A sound file only gets its indexes
// rebuilt. A damaged one is rebuilt from what can still be read: the tables, indexes and
// rows that SQLite reads are copied into a new file, which, once it checks sound, is
// written back over the damaged one through the journal. A copy of the damaged file is
// kept beside it as "<name>.damaged" (an earlier kept copy stays: the new one then takes
// the first free of "<name>.damaged.2", ".3" ...). Work files get names that no file had.
void repairDatabase(Database& exclusive);

// Copies a database file while other workstations keep working on it, through SQLite's
// online backup. The copy is one state of the file: the read lock is held from the first
// page to the last, and the other workstations' saves wait for it (see file/backup_marker.h)
// instead of failing at the busy timeout. The copy is written under a new name in the
// target's folder, checked, and then renamed over the target; a failure leaves the target
// as it was and no file behind. A
// target that is the source file itself (under another spelling, or through a link) is
// refused with 3051 before anything is written.
void backupDatabase(const QString& source, const QString& target);

// True when both paths name the same existing file (same device and file number).
bool sameFile(const QString& first, const QString& second);

}  // namespace db

#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/maintenance.h"

namespace db {
class Database;
class DbError;
}  // namespace db

// The care of the database file as a whole: compacting, repair and backup. Compacting and
// repair work in place on a connection that holds the file alone, and only when no other
// workstation is logged in; the backup copies the file while the others go on working.
namespace settings {

// The stem of the compaction's file names: the path without its last five characters.
QString DefragStem(const QString& path);
// The copy of the file that a compaction keeps: the stem & "2.MDB", or the stem & "3.MDB"
// when that names the database itself (compared without regard to case).
QString DefragKeptCopyName(const QString& path);

// The backup file name proposed to the user: the folder of backupPath ("C:\" when it is
// shorter than two characters), the database's base name, "_Backup", with withDate the
// date and time "yyyymmdd_hhnn", then "." and the database's extension in upper case.
QString ProposedBackupFileName(const QString& backupPath, const QString& dbPath, bool withDate,
                               const QDateTime& now);

// The workstations other than ownStationName (compared without regard to case) that are
// logged in (Stations.LoginDate > 0), by MachineName in the order of their rows. A file
// without the table gives none; any error that keeps the list from being read (the network
// gone for a moment, a damaged file) is raised: only a list read whole says that nobody else
// is logged in.
QStringList OtherLoggedInStations(db::Database& database, const QString& ownStationName);

enum class CareOutcome {
    Done,
    OtherStationsLoggedIn,  // detail: the workstations, joined by ", "
    FileInUse,              // another connection reads or writes the file at the moment
    UnknownKeptCopy,        // detail: a file under the kept copy's name not made by us
    SameFile,               // the backup target is the database itself
    UnrecognizedFormat,     // not a database of the program (3343)
    Unreachable,            // detail: the text of a file out of reach (the network, 3040)
    UnreadablePart,         // detail: the text of a part that the disk can't read (3044)
    Failed,                 // detail: the error's text
};

struct CareResult {
    CareOutcome outcome = CareOutcome::Done;
    int errorNumber = 0;  // the database error that stopped the command, 0 for none
    QString detail;
    // A repair of a damaged file: the tables of which rows could not be read, with the rows
    // kept and lost, and whether parts of the file could not be read at all (the disk under the
    // network folder failed there).
    std::vector<db::SalvagedTable> damagedTables = {};
    bool diskFailed = false;
    // The appointments, persons and other rows the repair lost, as the damaged file tells them.
    std::vector<db::LostRow> lostRows = {};
    // A repair that failed once it had begun to write the file: the copy of the file as it
    // was before, which stays.
    QString interruptedKeptCopy = {};
    // A backup that failed because the folder it writes in did not answer (not the database):
    // that folder.
    QString unreachableBackupFolder = {};
};

// What a database error of a command on the file at `path` tells: damage (3343), a file in
// use, a part of it that the disk can't read, or the file out of reach (also where the error
// came while the file could not be looked up); any other its own text.
CareResult CareFailure(const db::DbError& error, const QString& path);

// Done when the logins of `database` are read whole and name no workstation but
// ownStationName; otherwise the refusal: the others logged in, or the logins out of reach
// (any error but a lock or damage, which are told as such).
CareResult NobodyElseLoggedIn(db::Database& database, const QString& ownStationName);

// Compacts the file at path in place, keeping a copy of it as it was under
// DefragKeptCopyName(path). Refused while another workstation is logged in or the logins
// can't be read, while another connection uses the file, and when a file under the kept
// copy's name is not recordedKeptCopy (the copy that the previous compaction kept, as
// stored).
CareResult CompactDatabaseFile(const QString& path, const QString& ownStationName,
                               const QString& recordedKeptCopy);

// Repairs the file at path in place (see db::repairDatabase). Refused while another
// workstation is logged in or uses the file, and where the logins can't be read for any
// other reason than damage (a file too damaged to tell who is logged in is what the repair
// is for). Done with the copy of a damaged file as it was kept in the detail, and what the
// repair could not save. `progress` is told the share of the repair done.
CareResult RepairDatabaseFile(const QString& path, const QString& ownStationName,
                              const db::RepairProgress& progress = {});

// Copies the database at source to target while other workstations keep working; the
// target is replaced only by a complete, checked copy.
CareResult BackupDatabaseFile(const QString& source, const QString& target);

}  // namespace settings

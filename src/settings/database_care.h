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

// What the user confirmed of the workstations whose end the program can't test (their locks
// can't be tested, or the list of the logins can't be read).
struct ConfirmedEnds {
    QStringList stations;     // each confirmed to have ended, by name
    bool everyOther = false;  // every workstation but this one
};

enum class CareOutcome {
    Done,
    OtherStationsLoggedIn,  // detail: the workstations, joined by ", "
    LoginsUnreadable,       // a repair: the disk or damage keeps the logins from being read;
                            // detail: that error's text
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
    std::vector<db::FoundTable> foundTables = {};
    bool diskFailed = false;
    // The appointments, persons and other rows the repair lost, as the damaged file tells them.
    std::vector<db::LostRow> lostRows = {};
    // A repair that failed once it had begun to write the file: the copy of the file as it
    // was before, which stays.
    QString interruptedKeptCopy = {};
    // A backup that failed because the folder it writes in did not answer (not the database):
    // that folder.
    QString unreachableBackupFolder = {};
    // OtherStationsLoggedIn: the workstations whose program works with the file (its login's
    // lock held), and those logged in whose end can't be tested and was not confirmed.
    QStringList workingStations = {};
    QStringList unconfirmedStations = {};
    // The workstations that ended without logging out (their lock free, or their end
    // confirmed): no longer logged in.
    QStringList endedStations = {};
};

// What a database error of a command on the file at `path` tells: damage (3343), a file in
// use, a part of it that the disk can't read, or the file out of reach (also where the error
// came while the file could not be looked up); any other its own text.
CareResult CareFailure(const db::DbError& error, const QString& path);

// The login check: Done when no copy of the program but this one works with the file of
// `database`. A workstation works while its program holds the lock of its login
// (db::LoginLock), whether or not its row is marked as logged in (Stations.LoginDate > 0);
// another copy under this workstation's name ownStationName (compared without regard to case;
// another user of this computer) works while it holds the lock of that row, and is named so
// (text 4420). One marked whose lock is free ended without logging out where its lock's note
// names the login its row names: its mark is cleared (unless it was written anew meanwhile),
// and it is named in endedStations. One marked whose lock can't be tested (the file system may
// keep locks on its computer, its login could not take or keep one, or the note names another
// login) counts as working unless `confirmed` names it (then it is cleared as ended). A lock
// held by no row's workstation counts as working too (text 4365 names it by its number). The
// refusal names them all, the working ones first.
//
// A list of logins that can't be read is told as the file out of reach (3040), in use, or,
// where the disk under the share can't read it or the file is damaged there, LoginsUnreadable;
// with confirmed.everyOther the check then goes on where the locks alone tell (a lock held
// refuses). A read that the share failed is read once more, so that a part that the disk
// can't read is told as such at once; its logins are not taken, the first read having failed.
CareResult NobodyElseLoggedIn(db::Database& database, const QString& ownStationName,
                              const ConfirmedEnds& confirmed = {});

// The result of a login check for a compaction, which does not go on where the logins can't be
// read: LoginsUnreadable becomes the failure met (damage or a part the disk can't read).
CareResult AsCompactionFailure(CareResult result);

// Compacts the file at path in place, keeping a copy of it as it was under
// DefragKeptCopyName(path). Refused where the login check on the file alone refuses (a list of
// logins that can't be read as the failure it met), while another connection uses the file,
// and when a file under the kept copy's name is not recordedKeptCopy (the copy that the
// previous compaction kept, as stored).
CareResult CompactDatabaseFile(const QString& path, const QString& ownStationName,
                               const QString& recordedKeptCopy,
                               const ConfirmedEnds& confirmed = {});

// Repairs the file at path in place (see db::repairDatabase), on a connection that holds the
// file alone from the login check to its last write, so that a workstation that works after
// all is refused its saves meanwhile. Refused where the login check refuses (LoginsUnreadable
// where the disk or damage keeps the logins from being read and confirmed.everyOther is not
// set) or another connection uses the file. Done with the copy of a damaged file as it was
// kept in the detail, and what the repair could not save. `progress` is told the share of the
// repair done.
CareResult RepairDatabaseFile(const QString& path, const QString& ownStationName,
                              const ConfirmedEnds& confirmed = {},
                              const db::RepairProgress& progress = {});

// Copies the database at source to target while other workstations keep working; the
// target is replaced only by a complete, checked copy.
CareResult BackupDatabaseFile(const QString& source, const QString& target);

}  // namespace settings

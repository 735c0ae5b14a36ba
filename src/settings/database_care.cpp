#include "settings/database_care.h"

#include <QFileInfo>
#include <memory>

#include "core/database_schema.h"
#include "core/file_utils.h"
#include "core/resource_item_uses.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/db/repair/held_file.h"
#include "platform/os/file_lookup.h"
#include "platform/vb/clock.h"
#include "settings/logged_in_stations.h"
#include "settings/persons_kept_in_part.h"

namespace settings {

namespace {

CareResult unreachable(const QString& path) {
    return {CareOutcome::Unreachable, db::kErrUnreachable,
            db::jetErrorText(db::kErrUnreachable, path)};
}

enum class Work { Compaction, Repair };

// The refusal of the workstations named (the working ones first), Done where none is.
CareResult refusalOf(const QStringList& working, const QStringList& unconfirmed);
// A workstation that holds its login's lock and that no row names, by its number.
QString unnamedStation(qint64 slot);

// The login check of a file that SQLite can't open, whose list of logins can't be read: the
// locks of the logins' file alone tell, once every other workstation is confirmed ended (as
// where the list can't be read, see NobodyElseLoggedIn); a lock held refuses.
CareResult loginsByLocksAlone(const QString& path, const ConfirmedEnds& confirmed) {
    if (!confirmed.everyOther)
        return {CareOutcome::LoginsUnreadable, db::kErrUnrecognizedFormat,
                db::jetErrorText(db::kErrUnrecognizedFormat, path)};
    db::LoginSigns signs(path, LocksTestable(path));
    QStringList working;
    for (const qint64 slot : signs.held())
        working << unnamedStation(slot);
    return refusalOf(working, {});
}

// Where SQLite can't open the file to repair it (its header or its schema damaged, the file cut
// short), it is held alone by SQLite's own locks instead, before anything of it is read, and
// repaired only where it is a database of the program at all.
CareResult holdAlone(std::unique_ptr<db::HeldFile>& held, const QString& path,
                     db::ProgramSchemaFile& schema, const ConfirmedEnds& confirmed) {
    held = std::make_unique<db::HeldFile>(path);
    if (!db::holdsProgramFile(*held, &schema)) {
        held.reset();
        return CareFailure(db::DbError(db::kErrUnrecognizedFormat,
                                       db::jetErrorText(db::kErrUnrecognizedFormat, path)),
                           path);
    }
    CareResult alone = loginsByLocksAlone(path, confirmed);
    if (alone.outcome != CareOutcome::Done)
        held.reset();
    return alone;
}

// Opens path for maintenance: alone, and only when the login check on it passes. Checking the
// logins on the exclusive connection means no workstation can log in between the check and
// the work. A compaction tells logins that the disk or damage keeps from being read as that
// failure; a repair, which is what such a file needs, asks for them to be confirmed. A repair
// (`held` given) of a file that SQLite can't open holds it by SQLite's locks instead.
CareResult openAlone(db::Database& database, const QString& path, const QString& ownStationName,
                     Work work, const ConfirmedEnds& confirmed,
                     std::unique_ptr<db::HeldFile>* held = nullptr,
                     db::ProgramSchemaFile* schema = nullptr) {
    try {
        database.open(path, db::OpenMode::Exclusive);
    } catch (const db::DbError& error) {
        if (held && error.number() == db::kErrUnrecognizedFormat)
            return holdAlone(*held, path, *schema, confirmed);
        // A file that is there, may be read and written, and still could not be opened or
        // read (its header, its lock) is out of reach.
        const QFileInfo file(path);
        const bool mayBeWritten =
            file.isReadable() && file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
        if (error.number() == db::kErrUnrecognizedFormat || error.isLocked() ||
            (error.number() == db::kErrCannotOpen && !mayBeWritten) ||
            (error.number() == db::kErrFileNotFound && !os::lookUpFile(path).found()))
            return CareFailure(error, path);
        return unreachable(path);
    }
    CareResult alone = NobodyElseLoggedIn(database, ownStationName, confirmed);
    if (alone.outcome == CareOutcome::Done)
        return alone;
    database.close();
    return work == Work::Compaction ? AsCompactionFailure(alone) : alone;
}

// The list of the logins, read once more where the share failed a read of it (see
// NobodyElseLoggedIn). A file without the table: no workstation has logged in to it.
QList<StationLogin> readLogins(db::Database& database, db::LoginSigns& signs) {
    try {
        return StationLogins(database, signs);
    } catch (const db::DbError& error) {
        if (error.number() == db::kErrNoSuchTable)
            return {};
        if (!error.isUnreachable())
            throw;
        try {
            StationLogins(database, signs);
        } catch (const db::DbError& again) {
            if (again.isUnreadablePart())
                throw;
        }
        throw;
    }
}

// The refusal of the workstations named (the working ones first), Done where none is.
CareResult refusalOf(const QStringList& working, const QStringList& unconfirmed) {
    if (working.isEmpty() && unconfirmed.isEmpty())
        return {};
    CareResult refusal{CareOutcome::OtherStationsLoggedIn, 0,
                       (working + unconfirmed).join(QLatin1String(", "))};
    refusal.workingStations = working;
    refusal.unconfirmedStations = unconfirmed;
    return refusal;
}

// A workstation that holds its login's lock and that no row names, by its number.
QString unnamedStation(qint64 slot) {
    return core::LoadText(4365, {QStringLiteral("%s"), QString::number(slot)});
}

// Another copy of the program under this workstation's name.
QString anotherUserOfThisComputer(const QString& name) {
    return core::LoadText(4420, {QStringLiteral("%s"), name});
}

bool samePath(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath() || db::sameFile(a, b);
}

}  // namespace

// One that came while the file could not be looked up (a network folder gone for a moment) is
// told as that, whatever the layer made of the failed call.
CareResult CareFailure(const db::DbError& error, const QString& path) {
    CareResult result;
    result.errorNumber = error.number();
    result.detail = error.text();
    if (error.number() == db::kErrUnrecognizedFormat)
        result.outcome = CareOutcome::UnrecognizedFormat;
    else if (error.isLocked())
        result.outcome = CareOutcome::FileInUse;
    else if (error.isUnreadablePart())
        result.outcome = CareOutcome::UnreadablePart;
    else if (error.isUnreachable() || os::lookUpFile(path).unreachable())
        result = unreachable(path);
    else
        result.outcome = CareOutcome::Failed;
    return result;
}

QString DefragStem(const QString& path) {
    return path.left(std::max<qsizetype>(path.size() - 5, 0));
}

QString DefragKeptCopyName(const QString& path) {
    const QString kept = DefragStem(path) + QStringLiteral("2.MDB");
    if (kept.compare(path, Qt::CaseInsensitive) == 0)
        return DefragStem(path) + QStringLiteral("3.MDB");
    return kept;
}

QString ProposedBackupFileName(const QString& backupPath, const QString& dbPath, bool withDate,
                               const QDateTime& now) {
    // Without a backup made yet, the proposal lies beside the database (the system's drive
    // root of other platforms is no place for it here).
    const QString folder =
        backupPath.size() < 2 ? core::GetFolder(dbPath) : core::GetFolder(backupPath);
    QString base;
    QString extension;
    core::SplitFileExtension(core::GetFileName(dbPath), base, extension);
    QString name = folder + base + QStringLiteral("_Backup");
    if (withDate)
        name += now.toString(QStringLiteral("yyyyMMdd_HHmm"));
    return name + QLatin1Char('.') + extension;
}

CareResult NobodyElseLoggedIn(db::Database& database, const QString& ownStationName,
                              const ConfirmedEnds& confirmed) {
    const QString path = database.name();
    db::LoginSigns signs(path, LocksTestable(path));
    // Any failure but a lock, a part the disk can't read or damage is the file out of reach.
    const auto failure = [&path](const db::DbError& error) {
        const CareResult result = CareFailure(error, path);
        return result.outcome == CareOutcome::FileInUse ||
                       result.outcome == CareOutcome::UnreadablePart ||
                       result.outcome == CareOutcome::UnrecognizedFormat
                   ? result
                   : unreachable(path);
    };
    QList<StationLogin> logins;
    try {
        logins = readLogins(database, signs);
    } catch (const db::DbError& error) {
        CareResult result = failure(error);
        if (result.outcome == CareOutcome::FileInUse || result.outcome == CareOutcome::Unreachable)
            return result;
        if (!confirmed.everyOther) {
            result.outcome = CareOutcome::LoginsUnreadable;
            return result;
        }
        // Every other workstation confirmed ended: only a lock held says otherwise.
        QStringList working;
        for (const qint64 slot : signs.held())
            working << unnamedStation(slot);
        return refusalOf(working, {});
    }
    QList<qint64> held = signs.held();
    QStringList working;
    QStringList unconfirmed;
    QList<StationLogin> ended;
    for (const StationLogin& login : logins) {
        held.removeAll(login.id);
        // This workstation's own row: another copy of the program under its name (another user
        // of this computer) works where it holds the row's lock; this copy is no other.
        const bool own = login.name.compare(ownStationName, Qt::CaseInsensitive) == 0;
        if (login.sign == db::LoginSigns::Sign::Works)
            working << (own ? anotherUserOfThisComputer(login.name) : login.name);
        else if (own || login.sign == db::LoginSigns::Sign::Own || !login.marked)
            continue;
        else if (login.sign == db::LoginSigns::Sign::Ended ||
                 confirmed.stations.contains(login.name))
            ended << login;
        else
            unconfirmed << login.name;
    }
    for (const qint64 slot : held)
        working << unnamedStation(slot);
    QStringList endedNames;
    try {
        // A mark written anew since it was read (the workstation started again) stays.
        for (const StationLogin& login : ended) {
            database.execute(
                QStringLiteral("UPDATE Stations SET LoginDate = Null WHERE Kennummer = ? AND "
                               "LoginDate = ?"),
                {vb::Variant::fromLong(login.id), login.loginDate});
            endedNames << login.name;
        }
    } catch (const db::DbError& error) {
        CareResult result = failure(error);
        result.endedStations = endedNames;
        return result;
    }
    CareResult result = refusalOf(working, unconfirmed);
    result.endedStations = endedNames;
    return result;
}

CareResult AsCompactionFailure(CareResult result) {
    if (result.outcome == CareOutcome::LoginsUnreadable)
        result.outcome = result.errorNumber == db::kErrUnrecognizedFormat
                             ? CareOutcome::UnrecognizedFormat
                             : CareOutcome::UnreadablePart;
    return result;
}

CareResult CompactDatabaseFile(const QString& path, const QString& ownStationName,
                               const QString& recordedKeptCopy, const ConfirmedEnds& confirmed) {
    const QString kept = DefragKeptCopyName(path);
    QStringList ended;
    CareResult result{CareOutcome::Done, 0, kept};
    try {
        db::Database database;
        CareResult alone = openAlone(database, path, ownStationName, Work::Compaction, confirmed);
        ended = alone.endedStations;
        if (alone.outcome != CareOutcome::Done)
            return alone;
        // Only the copy that the previous compaction kept may be replaced; a file of the
        // same name may be anything else.
        if (QFileInfo::exists(kept) &&
            (recordedKeptCopy.isEmpty() || !samePath(kept, recordedKeptCopy)))
            result = {CareOutcome::UnknownKeptCopy, 0, kept};
        else
            db::compactDatabase(database, kept);
    } catch (const db::DbError& error) {
        result = CareFailure(error, path);
    }
    result.endedStations = ended;
    return result;
}

CareResult RepairDatabaseFile(const QString& path, const QString& ownStationName,
                              const ConfirmedEnds& confirmed, const db::RepairProgress& progress) {
    QStringList ended;
    CareResult result;
    db::ProgramSchemaFile schema([](db::Database& empty) { core::createDatabaseSchema(empty); });
    try {
        db::Database database;
        std::unique_ptr<db::HeldFile> held;
        CareResult alone =
            openAlone(database, path, ownStationName, Work::Repair, confirmed, &held, &schema);
        ended = alone.endedStations;
        if (alone.outcome != CareOutcome::Done)
            return alone;
        db::RepairReport report = held ? db::repairHeldFile(*held, progress, &schema)
                                       : db::repairDatabase(database, progress, &schema);
        try {
            if (held) {
                // The rebuilt file has the name now: it is opened as any sound one.
                held.reset();
                database.open(path, db::OpenMode::Exclusive);
            }
            // A rebuilt file has the rows that could be read, and the counts as they were; the
            // persons the indexes still name are back with their numbers.
            core::RecountResourceItemUses(database);
            KeepPersonsInPart(database, report.lostRows, vb::Date());
        } catch (const db::DbError& error) {
            if (report.keptCopy.isEmpty())
                throw;
            throw db::RepairInterrupted(error, report.keptCopy);
        }
        result = {CareOutcome::Done, 0, report.keptCopy};
        result.damagedTables = report.damagedTables;
        result.foundTables = report.foundTables;
        result.lostRows = report.lostRows;
        result.diskFailed = report.unreadableRegions;
    } catch (const db::RepairInterrupted& error) {
        result = CareFailure(error, path);
        result.interruptedKeptCopy = error.keptCopy();
    } catch (const db::DbError& error) {
        result = CareFailure(error, path);
    }
    result.endedStations = ended;
    return result;
}

CareResult BackupDatabaseFile(const QString& source, const QString& target) {
    if (db::sameFile(source, target))
        return {CareOutcome::SameFile, 0, target};
    try {
        db::backupDatabase(source, target);
    } catch (const db::DbError& error) {
        CareResult result = CareFailure(error, source);
        // The layer's text of a file out of reach names that file: any but the database is the
        // backup's own (the backup, or its work file beside it), and its folder failed.
        if (error.isUnreachable() && error.text() != db::jetErrorText(db::kErrUnreachable, source))
            result.unreachableBackupFolder = QFileInfo(target).absolutePath();
        return result;
    }
    return {CareOutcome::Done, 0, target};
}

}  // namespace settings

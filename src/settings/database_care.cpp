#include "settings/database_care.h"

#include <QFileInfo>

#include "core/file_utils.h"
#include "core/resource_item_uses.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/maintenance.h"
#include "platform/os/file_lookup.h"

namespace settings {

namespace {

CareResult unreachable(const QString& path) {
    return {CareOutcome::Unreachable, db::kErrUnreachable,
            db::jetErrorText(db::kErrUnreachable, path)};
}

enum class Work { Compaction, Repair };

// Opens path for maintenance: alone, and only when the logins read whole name no other
// workstation. Checking the logins on the exclusive connection means no workstation can log
// in between the check and the work. Logins that can't be read refuse the work, told as the
// file out of reach; only where damage keeps them from being read does a repair go on.
CareResult openAlone(db::Database& database, const QString& path, const QString& ownStationName,
                     Work work) {
    try {
        database.open(path, db::OpenMode::Exclusive);
    } catch (const db::DbError& error) {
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
    const CareResult alone = NobodyElseLoggedIn(database, ownStationName);
    if (alone.outcome == CareOutcome::Done ||
        (work == Work::Repair && alone.outcome == CareOutcome::UnrecognizedFormat))
        return {};
    database.close();
    return alone;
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

QStringList OtherLoggedInStations(db::Database& database, const QString& ownStationName) {
    QStringList names;
    try {
        db::Recordset rows = database.openRecordset(
            QStringLiteral("SELECT MachineName FROM Stations WHERE LoginDate > 0 ORDER BY "
                           "Kennummer"),
            db::RecordsetType::ForwardOnly);
        for (; !rows.eof(); rows.moveNext()) {
            const QString name = rows.value(QStringLiteral("MachineName")).toString();
            if (name.compare(ownStationName, Qt::CaseInsensitive) != 0)
                names << name;
        }
    } catch (const db::DbError& error) {
        // A file without the table: no workstation has logged in to it.
        if (error.number() != db::kErrNoSuchTable)
            throw;
    }
    return names;
}

CareResult NobodyElseLoggedIn(db::Database& database, const QString& ownStationName) {
    try {
        const QStringList others = OtherLoggedInStations(database, ownStationName);
        if (!others.isEmpty())
            return {CareOutcome::OtherStationsLoggedIn, 0, others.join(QLatin1String(", "))};
    } catch (const db::DbError& error) {
        if (error.number() == db::kErrUnrecognizedFormat || error.isLocked())
            return CareFailure(error, database.name());
        return unreachable(database.name());
    }
    return {};
}

CareResult CompactDatabaseFile(const QString& path, const QString& ownStationName,
                               const QString& recordedKeptCopy) {
    const QString kept = DefragKeptCopyName(path);
    try {
        db::Database database;
        CareResult alone = openAlone(database, path, ownStationName, Work::Compaction);
        if (alone.outcome != CareOutcome::Done)
            return alone;
        // Only the copy that the previous compaction kept may be replaced; a file of the
        // same name may be anything else.
        if (QFileInfo::exists(kept) &&
            (recordedKeptCopy.isEmpty() || !samePath(kept, recordedKeptCopy)))
            return {CareOutcome::UnknownKeptCopy, 0, kept};
        db::compactDatabase(database, kept);
    } catch (const db::DbError& error) {
        return CareFailure(error, path);
    }
    return {CareOutcome::Done, 0, kept};
}

CareResult RepairDatabaseFile(const QString& path, const QString& ownStationName,
                              const db::RepairProgress& progress) {
    try {
        db::Database database;
        CareResult alone = openAlone(database, path, ownStationName, Work::Repair);
        if (alone.outcome != CareOutcome::Done)
            return alone;
        const db::RepairReport report = db::repairDatabase(database, progress);
        try {
            // A rebuilt file has the rows that could be read, and the counts as they were.
            core::RecountResourceItemUses(database);
        } catch (const db::DbError& error) {
            if (report.keptCopy.isEmpty())
                throw;
            throw db::RepairInterrupted(error, report.keptCopy);
        }
        CareResult done{CareOutcome::Done, 0, report.keptCopy};
        done.damagedTables = report.damagedTables;
        done.lostRows = report.lostRows;
        done.diskFailed = report.unreadableRegions;
        return done;
    } catch (const db::RepairInterrupted& error) {
        CareResult result = CareFailure(error, path);
        result.interruptedKeptCopy = error.keptCopy();
        return result;
    } catch (const db::DbError& error) {
        return CareFailure(error, path);
    }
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

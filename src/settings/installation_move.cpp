#include "settings/installation_move.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include "core/db_connection.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/maintenance.h"
#include "settings/folder_copy.h"
#include "settings/folder_lists.h"

namespace settings {

namespace {

QString folderOf(const QString& path) {
    return ResolvedPath(QFileInfo(path).absolutePath());
}

QString joined(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

bool writeText(const QString& path, const QString& text, QString& error) {
    QSaveFile file(path);
    const QByteArray bytes = text.toLocal8Bit();
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    error = path + QStringLiteral(": ") + file.errorString();
    return false;
}

// Moves every entry of staging into target; on a failure moves the ones already moved
// back, so that target holds all of them or none.
bool moveEntries(const QString& staging, const QString& target, QString& error) {
    const QStringList names = QDir(staging).entryList(QDir::AllEntries | QDir::Hidden |
                                                      QDir::System | QDir::NoDotAndDotDot);
    QStringList moved;
    for (const QString& name : names) {
        const QString to = joined(target, name);
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink() ||
            !QDir().rename(joined(staging, name), to)) {
            error = QStringLiteral("%1 can't be written.").arg(to);
            for (const QString& back : moved)
                QDir().rename(joined(target, back), joined(staging, back));
            return false;
        }
        moved << name;
    }
    return true;
}

}  // namespace

Installation CurrentInstallation() {
    Installation installation;
    installation.programFile = core::ProgramFilePath();
    installation.programFolder = folderOf(installation.programFile);
    installation.settingsFile = core::SettingsFilePath();
    installation.database = core::gDBPath;
    return installation;
}

bool IsSelfContained(const Installation& installation) {
    const QString folder = ResolvedPath(installation.programFolder);
    return QFileInfo(installation.programFile).isFile() &&
           QFileInfo(installation.settingsFile).isFile() &&
           QFileInfo(installation.database).isFile() &&
           folderOf(installation.programFile) == folder &&
           folderOf(installation.settingsFile) == folder &&
           folderOf(installation.database) == folder;
}

QStringList OtherLoggedInStations() {
    QStringList names;
    db::Recordset rows = core::gDB.openRecordset(
        QStringLiteral("SELECT MachineName, Name FROM Stations WHERE LoginDate Is Not Null "
                       "AND Kennummer <> ? ORDER BY MachineName;"),
        db::RecordsetType::Snapshot, {core::gStationId});
    for (; !rows.eof(); rows.moveNext()) {
        const vb::Variant name = rows.value(QStringLiteral("Name"));
        const vb::Variant machineName = rows.value(QStringLiteral("MachineName"));
        const QString display = name.isNull() ? QString() : name.toString().trimmed();
        const QString machine = machineName.isNull() ? QString() : machineName.toString();
        names << (display.isEmpty() || display == machine
                      ? machine
                      : machine + QStringLiteral(" (") + display + QLatin1Char(')'));
    }
    return names;
}

QStringList OccupiedNames(const Installation& installation, const QString& target) {
    const QString programName = QFileInfo(installation.programFile).fileName();
    const QString baseName = QFileInfo(installation.programFile).completeBaseName();
    QStringList candidates = {programName,
                              baseName,
                              baseName + QStringLiteral(".exe"),
                              baseName + QStringLiteral(".ini"),
                              QStringLiteral("vesk.ini"),
                              QFileInfo(installation.settingsFile).fileName(),
                              QFileInfo(installation.database).fileName()};
    candidates << GetFileList(installation.programFolder, QStringLiteral("*.*"))
               << GetSubDirList(installation.programFolder);
    candidates.removeDuplicates();
    QStringList occupied;
    for (const QString& name : candidates) {
        const QFileInfo entry(joined(target, name));
        if (entry.exists() || entry.isSymLink())
            occupied << name;
    }
    return occupied;
}

InstallationCopyResult CopyInstallation(const Installation& installation, const QString& target,
                                        const std::function<QStringList()>& otherLoggedIn) {
    InstallationCopyResult result;
    if (IsSameOrInside(target, installation.programFolder)) {
        result.error = QStringLiteral("%1 lies inside the installation.").arg(target);
        return result;
    }
    QTemporaryDir staging(joined(
        target, QStringLiteral(".") + core::ProgramBaseName() + QStringLiteral("-move-XXXXXX")));
    if (!staging.isValid()) {
        result.error = staging.errorString();
        return result;
    }
    const QString databaseName = QFileInfo(installation.database).fileName();
    const FolderCopyResult copy = DirCopy(
        installation.programFolder, staging.path(),
        QStringList{installation.database, installation.database + QStringLiteral("-journal"),
                    installation.settingsFile} +
            db::companionFilesOf(installation.database));
    if (!copy.complete()) {
        result.error = copy.failed.isEmpty()
                           ? QStringLiteral("%1 lies inside the installation.").arg(target)
                           : copy.failed.join(QLatin1Char('\n'));
        return result;
    }
    try {
        // A workstation that logged in since the question would go on working on the old
        // database.
        result.loggedIn = otherLoggedIn();
        if (!result.loggedIn.isEmpty())
            return result;
        const QString copyPath = joined(staging.path(), databaseName);
        db::backupDatabase(installation.database, copyPath);
        // The workstations logged in to the old database are not working on the copy.
        db::Database copyDatabase;
        copyDatabase.open(copyPath);
        try {
            copyDatabase.execute(QStringLiteral("UPDATE Stations SET LoginDate = Null;"));
        } catch (const db::DbError&) {
            // An older database without the login column has nobody to log out.
        }
        copyDatabase.close();
        // The copy's writers queue on a file of their own, and leave their own records, once
        // it is in place.
        db::removeCompanionFiles(copyPath);
    } catch (const db::DbError& error) {
        result.error = error.text();
        return result;
    }
    if (!writeText(joined(staging.path(), QFileInfo(installation.settingsFile).fileName()),
                   core::IniFileText(databaseName), result.error))
        return result;
    try {
        result.loggedIn = otherLoggedIn();
    } catch (const db::DbError& error) {
        result.error = error.text();
        return result;
    }
    if (!result.loggedIn.isEmpty() || !moveEntries(staging.path(), target, result.error))
        return result;
    result.done = true;
    return result;
}

}  // namespace settings

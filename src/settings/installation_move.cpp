#include "settings/installation_move.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db_connection.h"
#include "core/file_failure_text.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/maintenance.h"
#include "platform/os/file_lookup.h"
#include "platform/os/folder_listing.h"
#include "platform/os/share_retry.h"
#include "platform/os/whole_file.h"
#include "platform/os/work_files.h"
#include "settings/folder_copy.h"
#include "settings/folder_lists.h"

namespace settings {

namespace {

// The kind of the work folder in which a move builds the installation.
const QString kMoveWorkKind = QStringLiteral("move");
// The list of the entries a move puts into the target, in their order, kept in its work
// folder while it puts them there.
const QString kEntryListName = QStringLiteral(".vesk-entries");

QString folderOf(const QString& path) {
    return ResolvedPath(QFileInfo(path).absolutePath());
}

QString joined(const QString& folder, const QString& name) {
    return folder + QLatin1Char('/') + name;
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// 0, or the error number of the failed call.
int renamed(const QString& from, const QString& to) {
    return ::rename(encoded(from).constData(), encoded(to).constData()) == 0 ? 0 : errno;
}

// 0 when path is there, ENOENT when it is not, else the error of the look.
int lookedUp(const QString& path) {
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) == 0)
        return 0;
    return errno == ENOTDIR ? ENOENT : errno;
}

bool isThere(const QString& path) {
    return lookedUp(path) == 0;
}

// Removes a file or a folder with everything in it; 0 or the error number.
int removed(const QString& path) {
    struct stat info {};
    if (::lstat(encoded(path).constData(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(encoded(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
    if (QDir(path).removeRecursively())
        return 0;
    // The folder keeps something: what the system says of the folder itself.
    return ::rmdir(encoded(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// Calls on the target tried again while the network folder does not answer; once the stated
// time ran out without an answer, the calls that follow are tried once each, so that a folder
// that stays away does not hold the program for that time again and again.
class Attempts {
  public:
    int operator()(const std::function<int()>& call) {
        if (gaveUp_)
            return call();
        const int error = os::retryWhileUnreachable(call);
        gaveUp_ = os::isNetworkError(error);
        return error;
    }

  private:
    bool gaveUp_ = false;
};

// The names of the entry list of a work folder; empty when it has none or can't be read.
QStringList entryList(const QString& work) {
    QByteArray bytes;
    if (!os::readWholeFile(joined(work, kEntryListName), bytes, nullptr))
        return {};
    return QString::fromUtf8(bytes).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// An earlier move into the target whose work folder is still there.
struct EarlierMove {
    QString work;
    // The entries it put into the target and that are to come out again: it never put the
    // program, its last entry, there, so the installation there is not whole.
    QStringList inTarget;
};

// The earlier moves into target that no running move can still be carrying out.
bool earlierMoves(const QString& target, QList<EarlierMove>& moves, os::FileFailure* failure) {
    QList<os::FolderEntry> entries;
    if (!os::listFolder(target, entries, failure))
        return false;
    for (const os::FolderEntry& entry : entries) {
        const QString work = joined(target, entry.name);
        if (entry.type != os::FolderEntry::Type::Folder ||
            !os::isWorkName(entry.name, kMoveWorkKind) || !os::isLeftWorkFile(work))
            continue;
        EarlierMove move{work, {}};
        const QStringList names = entryList(work);
        if (!names.isEmpty() && isThere(joined(work, names.last()))) {
            for (const QString& name : names) {
                if (lookedUp(joined(work, name)) == ENOENT && isThere(joined(target, name)))
                    move.inTarget << name;
            }
        }
        moves << move;
    }
    return true;
}

// Takes out what earlier moves into target left there, and removes their work folders,
// in the target and beside it.
bool clearEarlierMoves(const QString& target, os::FileFailure& failure) {
    QList<EarlierMove> moves;
    if (!earlierMoves(target, moves, &failure))
        return false;
    for (const EarlierMove& move : moves) {
        QStringList paths;
        for (const QString& name : move.inTarget)
            paths << joined(target, name);
        paths << move.work;
        for (const QString& path : paths) {
            if (const int error = removed(path); error != 0) {
                failure = os::fileFailure(path, error);
                return false;
            }
        }
    }
    os::removeLeftWorkFiles(QFileInfo(target).absolutePath(), kMoveWorkKind);
    return true;
}

// The user knows the files by the place they are to take in the target.
os::FileFailure shownInTarget(os::FileFailure failure, const QString& work, const QString& target) {
    if (failure.path == work || failure.path.startsWith(work + QLatin1Char('/')))
        failure.path = target + failure.path.mid(work.size());
    return failure;
}

// Where a work folder for the target can be made: beside it when the target is empty and
// its parent, on the same file system, takes a new folder (the work folder then replaces the
// target in one step); else inside the target.
bool makeWorkFolder(const QString& target, QString& work, bool& beside, os::FileFailure& failure) {
    QList<os::FolderEntry> entries;
    if (!os::listFolder(target, entries, &failure))
        return false;
    const QString parent = QFileInfo(target).absolutePath();
    struct stat targetInfo {};
    struct stat parentInfo {};
    beside = entries.isEmpty() && ::stat(encoded(target).constData(), &targetInfo) == 0 &&
             ::stat(encoded(parent).constData(), &parentInfo) == 0 &&
             targetInfo.st_dev == parentInfo.st_dev;
    if (beside) {
        work = os::newWorkPath(parent, kMoveWorkKind);
        if (::mkdir(encoded(work).constData(), 0777) == 0)
            return true;
        if (os::isNetworkError(errno)) {
            failure = os::fileFailure(target, errno);
            return false;
        }
        beside = false;  // the parent can't be written: the work folder goes inside
    }
    work = os::newWorkPath(target, kMoveWorkKind);
    if (::mkdir(encoded(work).constData(), 0777) == 0)
        return true;
    failure = os::fileFailure(target, errno);
    return false;
}

// Writes the entry list of the work folder: its entries, the program last, so that a move
// that stops half way leaves a target in which no program starts a part of an installation.
QStringList writeEntryList(const QString& work, const QString& programName,
                           os::FileFailure& failure) {
    QStringList names = GetFileList(work, QStringLiteral("*.*"));
    names << GetSubDirList(work);
    names.sort();
    names.removeAll(programName);
    names << programName;
    if (!os::writeNewFile(joined(work, kEntryListName), names.join(QLatin1Char('\n')).toUtf8(),
                          &failure))
        return {};
    return names;
}

// What a move that could not be taken back left where, for the user.
QString leftWhere(const QString& target, const QStringList& inTarget, const QString& work,
                  const QStringList& inWork, const QString& unknown) {
    const auto listed = [](const QStringList& names) {
        return names.isEmpty() ? core::LoadText(3857) : names.join(QStringLiteral(", "));
    };
    QString text = core::LoadText(
        3855, {QStringLiteral("%s1"), QDir::toNativeSeparators(target), QStringLiteral("%s2"),
               listed(inTarget), QStringLiteral("%s3"), QDir::toNativeSeparators(work),
               QStringLiteral("%s4"), listed(inWork)});
    if (!unknown.isEmpty())
        text += QLatin1Char(' ') + core::LoadText(3856, {QStringLiteral("%s"), unknown});
    return text;
}

// The copy of the installation in its work folder, put in place.
class Placing {
  public:
    Placing(const QString& work, const QString& target, InstallationCopyResult& result)
        : work_(work), target_(target), result_(result) {}

    // Renames the work folder beside the empty target over it.
    bool replaceTarget(const QString& programName) {
        struct stat targetInfo {};
        if (::stat(encoded(target_).constData(), &targetInfo) == 0)
            ::chmod(encoded(work_).constData(), targetInfo.st_mode & 07777);
        const int error = renamed(work_, target_);
        if (error == 0)
            return true;
        const os::FileFailure failure = os::fileFailure(target_, error);
        if (!os::isNetworkError(error))
            return moveInside(programName);
        // Once the folder answers: a rename carried out whose answer was lost put it in place.
        const int located = attempts_([this] { return lookedUp(work_); });
        if (located == ENOENT && isThere(joined(target_, programName)))
            return true;
        fail(failure);
        return false;
    }

    // Moves the entries of the work folder inside the target into it one by one, the
    // program last; a failure takes back those moved.
    bool moveEntries(const QString& programName) {
        os::FileFailure failure;
        const QStringList order = writeEntryList(work_, programName, failure);
        if (order.isEmpty()) {
            fail(failure);
            return false;
        }
        QStringList moved;
        QString unknown;
        for (const QString& name : order) {
            const QString from = joined(work_, name);
            const QString to = joined(target_, name);
            const int there = lookedUp(to);
            if (there != ENOENT) {
                failure = os::fileFailure(to, there == 0 ? EEXIST : there);
                break;
            }
            const int error = renamed(from, to);
            if (error == 0) {
                moved << name;
                continue;
            }
            failure = os::fileFailure(to, error);
            const int located = attempts_([&from] { return lookedUp(from); });
            if (located == ENOENT && isThere(to)) {
                moved << name;  // carried out, its answer lost
                continue;
            }
            if (located != 0)
                unknown = name;
            break;
        }
        if (moved.size() == order.size()) {
            // The work folder is empty but for its list; one the folder keeps is removed by
            // the next move into it.
            QFile::remove(joined(work_, kEntryListName));
            QDir().rmdir(work_);
            return true;
        }
        QStringList notBack;
        for (auto name = moved.crbegin(); name != moved.crend(); ++name) {
            const QString back = *name;
            if (attempts_([&] { return renamed(joined(target_, back), joined(work_, back)); }) != 0)
                notBack.prepend(back);
        }
        if (notBack.isEmpty() && unknown.isEmpty()) {
            fail(failure);
            return false;
        }
        QStringList inWork;
        for (const QString& name : order) {
            if (!notBack.contains(name) && name != unknown)
                inWork << name;
        }
        result_.error = core::FileFailureText(failure);
        result_.leftInPlace = leftWhere(target_, notBack, work_, inWork, unknown);
        return false;
    }

    // Removes the work folder; the one the folder keeps is named.
    void discard() {
        if (attempts_([this] { return removed(work_); }) != 0)
            result_.leftWork = work_;
    }

    // Tells the failure and removes the work folder.
    void fail(const os::FileFailure& failure) {
        result_.error = core::FileFailureText(failure);
        discard();
    }

  private:
    // The work folder beside the target could not take its place: it goes inside the target,
    // whose entries are then moved one by one.
    bool moveInside(const QString& programName) {
        const QString inside = joined(target_, QFileInfo(work_).fileName());
        if (const int error = renamed(work_, inside); error != 0) {
            fail(os::fileFailure(target_, error));
            return false;
        }
        work_ = inside;
        return moveEntries(programName);
    }

    QString work_;
    QString target_;
    InstallationCopyResult& result_;
    Attempts attempts_;
};

// Copies the database into the work folder through the online backup and logs every
// workstation out of the copy. Gives false with failure set.
bool copyDatabase(const Installation& installation, const QString& work, const QString& target,
                  os::FileFailure& failure) {
    const QString name = QFileInfo(installation.database).fileName();
    const QString copyPath = joined(work, name);
    try {
        db::backupDatabase(installation.database, copyPath);
        // The workstations logged in to the old database are not working on the copy. An
        // older database without the login column has nobody to log out.
        db::Database copy;
        copy.open(copyPath);
        const db::TableDefs tables = copy.tableDefs();
        if (tables.contains(QStringLiteral("Stations")) &&
            tables.item(QStringLiteral("Stations")).fields().contains(QStringLiteral("LoginDate")))
            copy.execute(QStringLiteral("UPDATE Stations SET LoginDate = Null;"));
        copy.close();
    } catch (const db::DbError& error) {
        // The database layer's text of a file out of reach names the database the copy was
        // read from; the failure is the copy's on the share, named below.
        failure = error.isUnreachable() ? os::fileFailure(copyPath, EIO)
                                        : os::fileFailure(copyPath, error.text());
        failure.unreachable = failure.unreachable || error.isUnreachable();
        failure.path = joined(target, name);
        return false;
    }
    // The copy's writers queue on a file of their own, and leave their own records, once it
    // is in place.
    db::removeCompanionFiles(copyPath);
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
    // What an earlier move into the folder left there is taken out by the next one.
    QList<EarlierMove> moves;
    earlierMoves(target, moves, nullptr);
    for (const EarlierMove& move : moves) {
        for (const QString& name : move.inTarget)
            candidates.removeAll(name);
    }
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
    const QString into = ResolvedPath(target);
    if (IsSameOrInside(into, installation.programFolder)) {
        result.error = QStringLiteral("%1 lies inside the installation.").arg(target);
        return result;
    }
    os::FileFailure failure;
    if (!clearEarlierMoves(into, failure)) {
        result.error = core::FileFailureText(failure);
        return result;
    }
    QString work;
    bool beside = false;
    if (!makeWorkFolder(into, work, beside, failure)) {
        result.error = core::FileFailureText(failure);
        return result;
    }
    const os::WorkFileInUse inUse(work);
    Placing placing(work, into, result);
    const FolderCopyResult copy = CopyWholeTree(
        installation.programFolder, work,
        QStringList{installation.database, installation.database + QStringLiteral("-journal"),
                    installation.settingsFile} +
            db::companionFilesOf(installation.database));
    if (!copy.complete()) {
        placing.fail(shownInTarget(copy.failure, work, into));
        return result;
    }
    const auto othersLoggedIn = [&] {
        try {
            // A workstation that logged in since the question would go on working on the old
            // database.
            result.loggedIn = otherLoggedIn();
        } catch (const db::DbError& error) {
            placing.fail(os::fileFailure(installation.database, error.text()));
            return true;
        }
        if (result.loggedIn.isEmpty())
            return false;
        placing.discard();
        return true;
    };
    if (othersLoggedIn())
        return result;
    const QString settingsName = QFileInfo(installation.settingsFile).fileName();
    if (!copyDatabase(installation, work, into, failure) ||
        !os::writeNewFile(
            joined(work, settingsName),
            core::IniFileText(QFileInfo(installation.database).fileName()).toLocal8Bit(),
            &failure)) {
        placing.fail(shownInTarget(failure, work, into));
        return result;
    }
    if (othersLoggedIn())
        return result;
    const QString programName = QFileInfo(installation.programFile).fileName();
    result.done = beside ? placing.replaceTarget(programName) : placing.moveEntries(programName);
    return result;
}

}  // namespace settings

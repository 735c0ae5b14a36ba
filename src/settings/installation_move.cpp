#include "settings/installation_move.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/db_connection.h"
#include "core/file_failure_text.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/claim/rename_outcome.h"
#include "platform/claim/share_error.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/companion_files.h"
#include "platform/db/maintenance.h"
#include "platform/os/file_lookup.h"
#include "platform/os/file_rename.h"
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

// What Placing::placeEntry gives for an entry that is not at its new name: no error number, so
// that it is never taken for a folder that does not answer.
constexpr int kNotNamed = -1;

// An entry of the copy as it was written in the work folder: its path there, and a file's size.
struct CopiedEntry {
    QString name;
    bool folder = false;
    qint64 size = 0;
};

// Lists everything the work folder holds of the copy, below `under` (a path in it, "" for the
// work folder itself): the move's own files in it (hidden, as no file of the copy is) are left
// out. False with failure set where something can't be listed or looked at.
bool listCopy(const QString& work, const QString& under, QList<CopiedEntry>& copy,
              os::FileFailure& failure) {
    const QString folder = under.isEmpty() ? work : joined(work, under);
    QList<os::FolderEntry> entries;
    if (!os::listFolder(folder, entries, &failure))
        return false;
    for (const os::FolderEntry& entry : entries) {
        if (under.isEmpty() && entry.name.startsWith(QLatin1Char('.')))
            continue;
        const QString name = under.isEmpty() ? entry.name : joined(under, entry.name);
        struct stat info {};
        if (::lstat(encoded(joined(work, name)).constData(), &info) != 0) {
            failure = os::fileFailure(joined(work, name), errno);
            return false;
        }
        copy << CopiedEntry{name, S_ISDIR(info.st_mode), S_ISDIR(info.st_mode) ? 0 : info.st_size};
        if (S_ISDIR(info.st_mode) && !listCopy(work, name, copy, failure))
            return false;
    }
    return true;
}

// The entry of the copy directly in the work folder that name (a path in it) lies in.
QString topOf(const QString& name) {
    return name.section(QLatin1Char('/'), 0, 0);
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
        gaveUp_ = claim::isNetworkError(error);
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

// An earlier move's work folder is let go, never removed, where it was not removed on purpose:
// it names what the move left in the target.
struct LetGo {
    void operator()(os::WorkFolder* work) const {
        work->letGo();
        delete work;
    }
};

// An earlier move into the target whose work folder is still there, held here.
struct EarlierMove {
    std::unique_ptr<os::WorkFolder, LetGo> work;
    // The entries it put into the target and that are to come out again: it never put the
    // program, its last entry, there, so the installation there is not whole.
    QStringList inTarget;
};

// The earlier moves into target that no running move is carrying out: nobody holds their work
// folders, which are held here while `moves` lives.
bool earlierMoves(const QString& target, std::vector<EarlierMove>& moves,
                  os::FileFailure* failure) {
    QList<os::FolderEntry> entries;
    if (!os::listFolder(target, entries, failure))
        return false;
    for (const os::FolderEntry& entry : entries) {
        if (entry.type != os::FolderEntry::Type::Folder ||
            !os::isWorkFolderName(entry.name, kMoveWorkKind))
            continue;
        EarlierMove move{std::unique_ptr<os::WorkFolder, LetGo>(new os::WorkFolder), {}};
        if (!move.work->takeOver(joined(target, entry.name)))
            continue;
        const QString work = move.work->path();
        const QStringList names = entryList(work);
        if (!names.isEmpty() && isThere(joined(work, names.last()))) {
            for (const QString& name : names) {
                if (lookedUp(joined(work, name)) == ENOENT && isThere(joined(target, name)))
                    move.inTarget << name;
            }
        }
        moves.push_back(std::move(move));
    }
    return true;
}

// Takes out what earlier moves into target left there, and removes their work folders,
// in the target and beside it.
bool clearEarlierMoves(const QString& target, os::FileFailure& failure) {
    std::vector<EarlierMove> moves;
    if (!earlierMoves(target, moves, &failure))
        return false;
    for (const EarlierMove& move : moves) {
        for (const QString& name : move.inTarget) {
            if (const int error = removed(joined(target, name)); error != 0) {
                failure = os::fileFailure(joined(target, name), error);
                return false;
            }
        }
        if (const int error = move.work->remove(); error != 0) {
            failure = os::fileFailure(move.work->path(), error);
            return false;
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
// target in one step); else inside the target. The earlier moves' work folders there were seen
// to (clearEarlierMoves): its making sweeps for none.
// A work folder that can't be made or claimed is told by the target.
bool makeWorkFolder(const QString& target, os::WorkFolder& work, bool& beside,
                    os::FileFailure& failure) {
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
        if (work.make(parent, kMoveWorkKind, &failure, os::WorkFolder::LeftOnes::Kept))
            return true;
        if (failure.unreachable) {
            failure.path = target;
            return false;
        }
        beside = false;  // the parent can't be written: the work folder goes inside
    }
    if (work.make(target, kMoveWorkKind, &failure, os::WorkFolder::LeftOnes::Kept))
        return true;
    failure.path = target;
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

// 0 where a rename whose answer was an error happened, ENOENT where it did not, EIO where that
// can't be told yet (the folder does not answer): an answer that Attempts tries again.
int happened(claim::Renamed renamed) {
    switch (renamed) {
        case claim::Renamed::Yes:
            return 0;
        case claim::Renamed::No:
            return ENOENT;
        case claim::Renamed::Unknown:
            break;
    }
    return EIO;
}

// The copy of the installation in its work folder, put in place.
class Placing {
  public:
    Placing(os::WorkFolder& work, const QString& target, InstallationCopyResult& result)
        : work_(work), target_(target), result_(result) {}

    // Notes what the work folder holds, the list that the placed installation is checked by;
    // false (the failure told, the work folder removed) where it can't be listed.
    bool listCopy() {
        os::FileFailure failure;
        if (settings::listCopy(work_.path(), QString(), copy_, failure))
            return true;
        fail(shownInTarget(failure, work_.path(), target_));
        return false;
    }

    // Renames the work folder beside the empty target over it.
    bool replaceTarget(const QString& programName) {
        struct stat targetInfo {};
        if (::stat(encoded(target_).constData(), &targetInfo) == 0)
            ::chmod(encoded(work_.path()).constData(), targetInfo.st_mode & 07777);
        int error = 0;
        claim::Renamed renamed = work_.renameTo(target_, &error);
        const os::FileFailure failure = os::fileFailure(target_, error);
        if (renamed == claim::Renamed::No && !claim::isNetworkError(error))
            return moveInside(programName);
        // Once the folder answers: a rename carried out whose answer was lost put it in place.
        if (renamed == claim::Renamed::Unknown &&
            attempts_([this] { return happened(work_.isAt(target_)); }) == 0)
            renamed = claim::Renamed::Yes;
        if (renamed == claim::Renamed::Yes)
            return placedWhole();
        fail(failure);
        return false;
    }

    // Moves the entries of the work folder inside the target into it one by one, the
    // program last; a failure takes back those moved.
    bool moveEntries(const QString& programName) {
        os::FileFailure failure;
        const QStringList order = writeEntryList(work_.path(), programName, failure);
        if (order.isEmpty()) {
            // The list is the move's own: the user knows the folder it is kept in by the target.
            failure.path = target_;
            fail(failure);
            return false;
        }
        QStringList moved;
        QString unknown;
        for (const QString& name : order) {
            const int error =
                placeEntry(joined(work_.path(), name), joined(target_, name), name, false, failure);
            if (error == 0) {
                moved << name;  // also one carried out whose answer was lost
                continue;
            }
            failure = shownInTarget(failure, work_.path(), target_);
            if (claim::isNetworkError(error))
                unknown = name;
            break;
        }
        if (moved.size() == order.size()) {
            const Checked checked = check();
            if (checked == Checked::Whole) {
                // The work folder is empty but for its list; one the folder keeps is removed by
                // the next move into it.
                work_.remove();
                return true;
            }
            failure = checkFailure_;
        }
        QStringList notBack;
        for (auto name = moved.crbegin(); name != moved.crend(); ++name) {
            os::FileFailure back;
            // One that went missing in the target has nothing to take back.
            if (placeEntry(joined(target_, *name), joined(work_.path(), *name), *name, true,
                           back) != 0 &&
                lookedUp(joined(target_, *name)) != ENOENT)
                notBack.prepend(*name);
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
        result_.leftInPlace = leftWhere(target_, notBack, work_.path(), inWork, unknown);
        work_.letGo();
        return false;
    }

    // Removes the work folder; the one the folder keeps is named.
    void discard() {
        const QString work = work_.path();
        if (attempts_([this] { return work_.remove(); }) != 0)
            result_.leftWork = work;
    }

    // Tells the failure and removes the work folder.
    void fail(const os::FileFailure& failure) {
        result_.error = core::FileFailureText(failure);
        discard();
    }

  private:
    enum class Checked { Whole, Lacking, Unknown };

    // Whether the target holds every entry of the copy as it was written: the move is done
    // only then. Another workstation's sweep may have taken the work folder while its claim was
    // closed for its rename, and removed entries of it. An entry that can't be looked at is
    // asked for again once the folder answers; where it is not, the check tells Unknown. What
    // is missing sets lacking_ (the entries of the top level it lies in) and checkFailure_.
    Checked check() {
        lacking_.clear();
        for (const CopiedEntry& entry : copy_) {
            const QString path = joined(target_, entry.name);
            struct stat info {};
            const int error = attempts_([&] {
                return ::lstat(encoded(path).constData(), &info) == 0 ? 0
                       : errno == ENOTDIR                             ? ENOENT
                                                                      : errno;
            });
            if (error != 0 && error != ENOENT) {
                checkFailure_ = os::fileFailure(path, error);
                return Checked::Unknown;
            }
            const bool whole = error == 0 && S_ISDIR(info.st_mode) == entry.folder &&
                               (entry.folder || info.st_size == entry.size);
            if (!whole && !lacking_.contains(topOf(entry.name)))
                lacking_ << topOf(entry.name);
        }
        if (lacking_.isEmpty())
            return Checked::Whole;
        checkFailure_ = os::fileFailure(
            target_,
            core::LoadText(4280, {QStringLiteral("%s1"), QDir::toNativeSeparators(target_),
                                  QStringLiteral("%s2"), lacking_.join(QStringLiteral(", "))}));
        return Checked::Lacking;
    }

    // The work folder took the empty target's place: done where the target holds the whole
    // copy. Else what it holds of the copy is taken out again, so that the target is as empty
    // as it was; where that can't be done, the message says what is there.
    bool placedWhole() {
        const Checked checked = check();
        if (checked == Checked::Whole)
            return placed();
        result_.error = core::FileFailureText(checkFailure_);
        QStringList left;
        if (checked == Checked::Lacking) {
            QStringList tops;
            for (const CopiedEntry& entry : copy_) {
                if (!tops.contains(topOf(entry.name)))
                    tops << topOf(entry.name);
            }
            for (const QString& top : tops) {
                if (attempts_([&] { return removed(joined(target_, top)); }) != 0)
                    left << top;
            }
        }
        if (checked == Checked::Lacking && left.isEmpty()) {
            if (attempts_([this] { return work_.placed(); }) != 0)
                work_.letGo();
            return false;
        }
        // Nothing that could not be checked is removed: it may be the whole installation.
        if (checked == Checked::Unknown) {
            for (const CopiedEntry& entry : copy_) {
                if (!left.contains(topOf(entry.name)))
                    left << topOf(entry.name);
            }
        }
        result_.leftInPlace =
            core::LoadText(4281, {QStringLiteral("%s1"), QDir::toNativeSeparators(target_),
                                  QStringLiteral("%s2"), left.join(QStringLiteral(", "))});
        work_.letGo();
        return false;
    }

    // The work folder took the target's place: it is a work folder no more.
    bool placed() {
        // A claim file the share does not let go of stays in the target, an empty hidden file;
        // the folder is the installation now, never to be removed with the work folder.
        if (attempts_([this] { return work_.placed(); }) != 0)
            work_.letGo();
        return true;
    }

    // Names the entry `from` (`name` of the copy) as `to`, never replacing what is there,
    // through the one decision of whether it happened (os/file_rename.h). Where a try fails as
    // the folder does not answer, whether it happened all the same is asked again once the
    // folder answers; where it did not, the naming is tried again only where `again` (a
    // take-back, which must end where it began). 0 where the entry is there; EEXIST where `to`
    // is taken; kNotNamed where it is not there; a network error where whether it happened
    // can't be told; failure set where it is not 0.
    int placeEntry(const QString& from, const QString& to, const QString& name, bool again,
                   os::FileFailure& failure) {
        const bool folder = std::any_of(copy_.begin(), copy_.end(), [&](const CopiedEntry& e) {
            return e.name == name && e.folder;
        });
        const int entry = ::open(encoded(from).constData(),
                                 (folder ? O_PATH | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
        if (entry < 0) {
            failure = os::fileFailure(from, errno);
            return kNotNamed;
        }
        QString source = from;
        bool tried = false;
        const int error = attempts_([&] {
            if (tried) {
                switch (claim::renamedTo(to, entry)) {
                    case claim::Renamed::Yes:
                        return 0;
                    case claim::Renamed::Unknown:
                        return EIO;
                    case claim::Renamed::No:
                        if (!again)
                            return kNotNamed;
                        break;
                }
            }
            tried = true;
            const os::RenameResult named =
                folder ? os::renameFolderWithoutReplacing(source, to, &failure)
                       : os::renameWithoutReplacing(source, to, &failure);
            switch (named) {
                case os::RenameResult::Done:
                    return 0;
                case os::RenameResult::Exists:
                    failure = os::fileFailure(to, EEXIST);
                    return EEXIST;
                case os::RenameResult::Failed:
                    break;
            }
            // One that the folder did not answer is asked about again.
            return failure.unreachable ? EIO : kNotNamed;
        });
        ::close(entry);
        return error;
    }

    // The work folder beside the target could not take its place: it goes inside the target,
    // whose entries are then moved one by one.
    bool moveInside(const QString& programName) {
        const QString inside = joined(target_, QFileInfo(work_.path()).fileName());
        int error = 0;
        if (work_.renameTo(inside, &error) != claim::Renamed::Yes) {
            fail(os::fileFailure(target_, error));
            return false;
        }
        return moveEntries(programName);
    }

    os::WorkFolder& work_;
    QString target_;
    InstallationCopyResult& result_;
    Attempts attempts_;
    QList<CopiedEntry> copy_;
    QStringList lacking_;
    os::FileFailure checkFailure_;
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
    std::vector<EarlierMove> moves;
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
    os::WorkFolder work;
    bool beside = false;
    if (!makeWorkFolder(into, work, beside, failure)) {
        result.error = core::FileFailureText(failure);
        return result;
    }
    Placing placing(work, into, result);
    const FolderCopyResult copy = CopyWholeTree(
        installation.programFolder, work.path(),
        QStringList{installation.database, installation.database + QStringLiteral("-journal"),
                    installation.settingsFile} +
            db::companionFilesOf(installation.database));
    if (!copy.complete()) {
        placing.fail(shownInTarget(copy.failure, work.path(), into));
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
    if (!copyDatabase(installation, work.path(), into, failure) ||
        !os::writeNewFile(
            joined(work.path(), settingsName),
            core::IniFileText(QFileInfo(installation.database).fileName()).toLocal8Bit(),
            &failure)) {
        placing.fail(shownInTarget(failure, work.path(), into));
        return result;
    }
    if (othersLoggedIn())
        return result;
    if (!placing.listCopy())
        return result;
    const QString programName = QFileInfo(installation.programFile).fileName();
    result.done = beside ? placing.replaceTarget(programName) : placing.moveEntries(programName);
    return result;
}

}  // namespace settings

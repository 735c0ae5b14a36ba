#include "platform/os/work_files.h"

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "platform/os/folder_listing.h"

namespace os {

namespace {

const QString kClaimName = QStringLiteral(".vesk-claim");
// The name of the file a work folder is made for, before its suffix.
const QString kFileName = QStringLiteral("file");
// A reservation is made right after its work file was last written; the clocks of file
// systems that keep coarse times may put it up to this much before.
constexpr qint64 kTimeGranularitySeconds = 2;
// How many new names a work folder tries before it gives up.
constexpr int kAttempts = 100;

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

const QRegularExpression& workFolderPattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\.vesk-([a-z]+)-[0-9a-f]{16}$"));
    return pattern;
}

// The kind of the work folder name, or "" where name is none.
QString kindOf(const QString& name) {
    const QRegularExpressionMatch match = workFolderPattern().match(name);
    return match.hasMatch() ? match.captured(1) : QString();
}

QString mark(const QString& name) {
    return QString::fromLatin1(
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
}

// 0, or the error number of the failed call.
int failed(bool ok) {
    return ok ? 0 : errno;
}

// Removes path, a folder with everything in it (links are removed, never followed): 0, or the
// error number of the first removal that failed.
int removeTree(const QString& path) {
    struct stat info {};
    if (::lstat(nativePath(path).constData(), &info) != 0)
        return errno == ENOENT ? 0 : errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
    QList<FolderEntry> entries;
    FileFailure failure;
    if (!listFolder(path, entries, &failure))
        return EIO;
    for (const FolderEntry& entry : entries) {
        if (const int error = removeTree(path + QLatin1Char('/') + entry.name); error != 0)
            return error;
    }
    return ::rmdir(nativePath(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
}

// Removes the empty file of `folder` whose name has the mark that the file `marked` of a work
// folder carries: the reservation that file made and never took. A file changed before the
// marked file was last written is none of its reservations.
int removeReservation(const QString& folder, const QString& marked) {
    const QString reservedMark = QFileInfo(marked).fileName().mid(1, 12);
    struct stat work {};
    if (::stat(nativePath(marked).constData(), &work) != 0)
        return errno == ENOENT ? 0 : errno;
    QList<FolderEntry> entries;
    FileFailure failure;
    if (!listFolder(folder, entries, &failure))
        return EIO;
    for (const FolderEntry& entry : entries) {
        if (entry.type != FolderEntry::Type::File || mark(entry.name) != reservedMark)
            continue;
        const QString path = folder + QLatin1Char('/') + entry.name;
        struct stat info {};
        if (::stat(nativePath(path).constData(), &info) != 0)
            return errno == ENOENT ? 0 : errno;
        if (info.st_size != 0 ||
            info.st_mtim.tv_sec < work.st_mtim.tv_sec - kTimeGranularitySeconds)
            return 0;
        return ::unlink(nativePath(path).constData()) == 0 || errno == ENOENT ? 0 : errno;
    }
    return 0;
}

}  // namespace

WorkFolder::~WorkFolder() {
    remove();
    letGo();
}

bool WorkFolder::make(const QString& folder, const QString& kind, FileFailure* failure) {
    letGo();
    // What the last try met: a name taken, or a folder that went before its claim file came.
    int error = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const QString path = QDir(folder).filePath(
            QStringLiteral(".vesk-%1-%2")
                .arg(kind)
                .arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0')));
        if (::mkdir(nativePath(path).constData(), 0777) != 0) {
            error = errno;
            if (error == EEXIST)
                continue;
            if (failure)
                *failure = fileFailure(path, error);
            return false;
        }
        switch (claim_.make(path + QLatin1Char('/') + kClaimName, {path}, &error)) {
            case claim::ClaimedFile::Made::Claimed:
            case claim::ClaimedFile::Made::Unclaimed:
                path_ = path;
                return true;
            case claim::ClaimedFile::Made::Taken:
                // A sweep holds it and removes it.
                error = EEXIST;
                continue;
            case claim::ClaimedFile::Made::Failed:
                ::rmdir(nativePath(path).constData());
                // A sweep removed the folder before it had its claim file: it was empty.
                if (error == ENOENT)
                    continue;
                if (failure)
                    *failure = fileFailure(path, error);
                return false;
        }
    }
    if (failure)
        *failure = fileFailure(folder, error);
    return false;
}

bool WorkFolder::takeOver(const QString& path) {
    letGo();
    int error = 0;
    const claim::Claim claim = claim_.takeOver(path + QLatin1Char('/') + kClaimName, &error);
    if (claim == claim::Claim::Held) {
        path_ = path;
        return true;
    }
    // A maker that stopped between making the folder and its claim file left it empty; one
    // that is between the two finds it gone and takes another name.
    if (claim == claim::Claim::Failed && error == ENOENT)
        ::rmdir(nativePath(path).constData());
    return false;
}

QString WorkFolder::claimPath() const {
    return path_ + QLatin1Char('/') + kClaimName;
}

int WorkFolder::renameTo(const QString& path) {
    // Windows servers and Samba refuse to rename a folder while a file in it is open: the claim
    // file is closed for the rename and claimed again where the folder is then. For that moment
    // the folder is unclaimed, and a sweep for left work folders of its kind in that very
    // folder (another workstation's move into the same place) may take it; the claim taken
    // again tells so, and the folder is then no longer held.
    claim_.suspend();
    const int error =
        failed(::rename(nativePath(path_).constData(), nativePath(path).constData()) == 0);
    if (error != 0)
        return isAt(path) == claim::Renamed::Yes ? 0 : error;
    path_ = path;
    int claimError = 0;
    switch (claim_.resume(claimPath(), &claimError)) {
        case claim::Claim::Held:
        case claim::Claim::NoLocks:
            return 0;
        case claim::Claim::HeldElsewhere:
            return EBUSY;
        case claim::Claim::Failed:
            break;
    }
    return claimError;
}

claim::Renamed WorkFolder::isAt(const QString& path) {
    // The claim file is empty: none but this folder's can lie at that path in a target that was
    // empty or under a new name.
    if (held()) {
        const claim::Renamed renamed =
            claim::renamedTo(path + QLatin1Char('/') + kClaimName, claim_.descriptor());
        if (renamed == claim::Renamed::Yes) {
            path_ = path;
            claim_.movedTo(claimPath());
        }
        return renamed;
    }
    // Closed for the rename, the claim file is claimed again where it is.
    int error = 0;
    switch (claim_.resume(path + QLatin1Char('/') + kClaimName, &error)) {
        case claim::Claim::Held:
        case claim::Claim::NoLocks:
            path_ = path;
            return claim::Renamed::Yes;
        case claim::Claim::HeldElsewhere:
            return claim::Renamed::Unknown;
        case claim::Claim::Failed:
            if (error != ENOENT)
                return claim::Renamed::Unknown;
            break;
    }
    switch (claim_.resume(claimPath(), &error)) {
        case claim::Claim::Held:
        case claim::Claim::NoLocks:
            return claim::Renamed::No;
        case claim::Claim::HeldElsewhere:
        case claim::Claim::Failed:
            break;
    }
    return claim::Renamed::Unknown;
}

int WorkFolder::remove() {
    if (path_.isEmpty())
        return 0;
    if (held()) {
        struct stat info {};
        if (::lstat(nativePath(path_).constData(), &info) == 0) {
            if (const int error = removeContent(); error != 0)
                return error;
        } else if (errno != ENOENT) {
            return errno;
        }
        // The claim file is let go before the folder is removed: a share keeps the name of a
        // deleted file while it is open (an NFS client renames it to ".nfs...", an SMB server
        // keeps it pending deletion), and the folder would not be empty.
        claim_.letGo(true);
    }
    // Emptied and let go, the folder is nobody's work any more; where it stays, the next call
    // or the next sweep removes it.
    if (::rmdir(nativePath(path_).constData()) != 0 && errno != ENOENT)
        return errno;
    path_.clear();
    return 0;
}

int WorkFolder::removeContent() {
    QList<FolderEntry> entries;
    FileFailure failure;
    if (!listFolder(path_, entries, &failure))
        return EIO;
    const QString parent = QFileInfo(path_).absolutePath();
    for (const FolderEntry& entry : entries) {
        const QString path = path_ + QLatin1Char('/') + entry.name;
        if (entry.name == kClaimName)
            continue;
        if (entry.name.startsWith(QLatin1Char('~')) && entry.type == FolderEntry::Type::File) {
            if (const int error = removeReservation(parent, path); error != 0)
                return error;
        }
        if (const int error = removeTree(path); error != 0)
            return error;
    }
    // The claim file goes last, so that the folder is held until it is empty.
    return failed(::unlink(nativePath(claimPath()).constData()) == 0 || errno == ENOENT);
}

int WorkFolder::placed() {
    if (::unlink(nativePath(claimPath()).constData()) != 0 && errno != ENOENT)
        return errno;
    claim_.letGo(true);
    path_.clear();
    return 0;
}

void WorkFolder::letGo() {
    claim_.letGo(false);
    path_.clear();
}

bool WorkFile::make(const QString& folder, const QString& kind, const QString& suffix,
                    FileFailure* failure) {
    if (!folder_.make(folder, kind, failure))
        return false;
    path_ = folder_.path() + QLatin1Char('/') + kFileName + suffix;
    return true;
}

bool isWorkFolderName(const QString& name, const QString& kind) {
    return kindOf(name) == kind;
}

bool isInWorkFolder(const QString& path) {
    const QStringList parts = QDir::cleanPath(path).split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(),
                       [](const QString& part) { return !kindOf(part).isEmpty(); });
}

QString workPathReserving(const QString& workPath, const QString& reserved) {
    const QFileInfo info(workPath);
    if (kindOf(QFileInfo(info.absolutePath()).fileName()).isEmpty())
        return workPath;
    const QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? QString() : name.mid(dot);
    return workPath.left(workPath.size() - name.size()) + QLatin1Char('~') + mark(reserved) +
           suffix;
}

bool removeLeftWorkFiles(const QString& folder, const QString& kind) {
    const QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QList<FolderEntry> entries;
    if (!listFolder(base, entries))
        return false;
    bool allGone = true;
    for (const FolderEntry& entry : entries) {
        if (entry.type != FolderEntry::Type::Folder || !isWorkFolderName(entry.name, kind))
            continue;
        WorkFolder left;
        if (left.takeOver(base + QLatin1Char('/') + entry.name) && left.remove() != 0)
            allGone = false;
    }
    return allGone;
}

}  // namespace os

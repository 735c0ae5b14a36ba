/*
 * Copies a folder tree in two ways. DirCopy carries on past failures and collects the source paths
 * that failed; CopyWholeTree stops at the first failure and reports it in the result's failure.
 * Both first resolve source, target and the leaveOut paths with ResolvedPath, so that links and
 * different spellings compare equal. placeOf then refuses a target that is the source or lies
 * inside it, and only then is the tree walked through the plain file and subfolder lists of
 * folder_lists.
 */
#include "settings/folder_copy.h"

#include <sys/stat.h>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/file_utils.h"
#include "platform/os/whole_file.h"
#include "settings/folder_lists.h"

namespace settings {

namespace {

// Copies files first, then recurses into each subfolder. A folder that cannot be created is
// recorded once under its source path, and nothing below it is tried. A folder that cannot be
// listed counts as empty, because GetFileList and GetSubDirList drop the failure.
void copyTree(const QString& source, const QString& target, const QSet<QString>& leaveOut,
              QStringList& failed) {
    if (!QDir().mkpath(target)) {
        failed << source;
        return;
    }
    for (const QString& name : GetFileList(source, QStringLiteral("*.*"))) {
        const QString from = source + QLatin1Char('/') + name;
        // from is built on the resolved source, so it can be compared with the resolved leaveOut
        // set. Only files are checked against it: a subfolder named in leaveOut is still copied.
        if (leaveOut.contains(from))
            continue;
        const QString to = target + QLatin1Char('/') + name;
        if (!core::CopyFileWithShell(from, to, true))
            failed << from;
        else
            QFile::setPermissions(to, QFile::permissions(from));
    }
    for (const QString& name : GetSubDirList(source))
        copyTree(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name, leaveOut,
                 failed);
}

// Copies the tree source into target whole; false with failure set at the first failure.
bool copyWholeTree(const QString& source, const QString& target, const QSet<QString>& leaveOut,
                   os::FileFailure& failure) {
    // mkdir creates one level only; the subfolders get their turn in the recursion, after their
    // parent exists. EEXIST is accepted, so a target folder that is already there does not end the
    // copy. The mode 0777 is narrowed by the process umask.
    if (::mkdir(QFile::encodeName(target).constData(), 0777) != 0 && errno != EEXIST) {
        failure = os::fileFailure(target, errno);
        return false;
    }
    QStringList files;
    QStringList folders;
    // A folder that cannot be listed ends the whole copy; ListFiles or ListSubDirs has already
    // filled failure.
    if (!ListFiles(source, QStringLiteral("*.*"), files, &failure) ||
        !ListSubDirs(source, folders, &failure))
        return false;
    for (const QString& name : files) {
        const QString from = source + QLatin1Char('/') + name;
        // A file named in leaveOut is skipped without copying and is not a failure. Any other file
        // that cannot be copied returns at once, with failure set by copyIntoNewFile.
        if (!leaveOut.contains(from) && !os::copyIntoNewFile(from, target + QLatin1Char('/') + name,
                                                             &failure, os::kModeOfSource))
            return false;
    }
    for (const QString& name : folders) {
        if (!copyWholeTree(source + QLatin1Char('/') + name, target + QLatin1Char('/') + name,
                           leaveOut, failure))
            return false;
    }
    return true;
}

// The outcome of copying source into target before anything is copied: Copied when the
// copy may go on.
FolderCopyResult::Outcome placeOf(const QString& source, const QString& target) {
    // Both paths arrive already resolved. Equality is tested first because IsSameOrInside also
    // holds for equal paths and would report TargetInsideSource.
    if (target == source)
        return FolderCopyResult::Outcome::SameFolder;
    if (IsSameOrInside(target, source))
        return FolderCopyResult::Outcome::TargetInsideSource;
    return FolderCopyResult::Outcome::Copied;
}

QSet<QString> resolvedPaths(const QStringList& paths) {
    QSet<QString> resolved;
    for (const QString& path : paths)
        resolved.insert(ResolvedPath(path));
    return resolved;
}

}  // namespace

// Walks up from the path until it reaches a part that exists, canonicalises that part (resolving
// its links), then appends the missing names again. Example: /home/u/link/new/f, where link points
// to /data and new does not exist, shrinks to /home/u/link and becomes /data/new/f.
QString ResolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        // The walk reached a first-level name that does not exist, for example /x, where the slash
        // is at 0. The cleaned absolute path is returned with nothing resolved.
        if (slash <= 0)
            return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        rest.prepend(existing.mid(slash + 1));
        existing.truncate(slash);
    }
    QString resolved = QFileInfo(existing).canonicalFilePath();
    for (const QString& part : rest)
        resolved += QLatin1Char('/') + part;
    return resolved;
}

bool IsSameOrInside(const QString& path, const QString& folder) {
    const QString inner = ResolvedPath(path);
    const QString outer = ResolvedPath(folder);
    // The '/' appended to outer keeps /a/bc from counting as inside /a/b. The root stays "/",
    // because "//" would match no path.
    return inner == outer || inner.startsWith(outer == QLatin1String("/") ? outer : outer + '/');
}

FolderCopyResult DirCopy(const QString& sDir, const QString& dDir, const QStringList& leaveOut) {
    FolderCopyResult result;
    const QString source = ResolvedPath(sDir);
    const QString target = ResolvedPath(dDir);
    result.outcome = placeOf(source, target);
    if (result.outcome == FolderCopyResult::Outcome::Copied)
        copyTree(source, target, resolvedPaths(leaveOut), result.failed);
    return result;
}

FolderCopyResult CopyWholeTree(const QString& sDir, const QString& dDir,
                               const QStringList& leaveOut) {
    FolderCopyResult result;
    const QString source = ResolvedPath(sDir);
    const QString target = ResolvedPath(dDir);
    result.outcome = placeOf(source, target);
    if (result.outcome == FolderCopyResult::Outcome::Copied &&
        !copyWholeTree(source, target, resolvedPaths(leaveOut), result.failure))
        result.failed << result.failure.path;
    return result;
}

}  // namespace settings

#include "settings/folder_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "core/file_utils.h"
#include "settings/folder_lists.h"

namespace settings {

namespace {

void copyTree(const QString& source, const QString& target, const QSet<QString>& leaveOut,
              QStringList& failed) {
    if (!QDir().mkpath(target)) {
        failed << source;
        return;
    }
    for (const QString& name : GetFileList(source, QStringLiteral("*.*"))) {
        const QString from = source + QLatin1Char('/') + name;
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

}  // namespace

QString ResolvedPath(const QString& path) {
    QString existing = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    while (!QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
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
    return inner == outer || inner.startsWith(outer == QLatin1String("/") ? outer : outer + '/');
}

FolderCopyResult DirCopy(const QString& sDir, const QString& dDir, const QStringList& leaveOut) {
    FolderCopyResult result;
    const QString source = ResolvedPath(sDir);
    const QString target = ResolvedPath(dDir);
    if (target == source) {
        result.outcome = FolderCopyResult::Outcome::SameFolder;
        return result;
    }
    if (IsSameOrInside(target, source)) {
        result.outcome = FolderCopyResult::Outcome::TargetInsideSource;
        return result;
    }
    QSet<QString> skipped;
    for (const QString& path : leaveOut)
        skipped.insert(ResolvedPath(path));
    copyTree(source, target, skipped, result.failed);
    return result;
}

}  // namespace settings

/*
 * Path helpers that accept both separators, a wildcard-aware existence test and a file copy. Paths
 * become "/" before Qt sees them, while GetFolder and GetFileName keep the caller's separators.
 * The copy writes through QSaveFile, so the target changes only on commit.
 */
#include "core/file_utils.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <memory>

#include "platform/os/file_patterns.h"
#include "platform/os/folders.h"
#include "platform/ui/prompts.h"

namespace core {

namespace {

// Each lastIndexOf gives -1 when its separator is absent, so the result is -1 only when neither
// occurs; "a\b/c" gives 3.
qsizetype lastSeparator(const QString& path) {
    return qMax(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
}

bool hasWildcards(const QString& name) {
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

}  // namespace

QString ToInternalSeparators(const QString& path) {
    QString result = path;
    result.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return result;
}

bool FileExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    const QString internal = ToInternalSeparators(path);
    // The whole path is checked, so "C:/my.dir/file" counts as holding a dot and folders no longer
    // match.
    const bool foldersToo = !path.contains(QLatin1Char('.'));
    const qsizetype separator = internal.lastIndexOf(QLatin1Char('/'));
    // Without a separator the search runs in the current directory; "a/b.txt" gives folder "a/"
    // and name "b.txt".
    const QString folder = separator < 0 ? QStringLiteral(".") : internal.left(separator + 1);
    const QString name = internal.mid(separator + 1);
    if (name.isEmpty()) {
        // a folder path with its trailing separator: the folder's own entry, or its files
        const QFileInfo info(folder);
        // Without a dot, an existing folder is enough. With a dot somewhere in the path, a search
        // for "*" in it must also find something.
        return info.isDir() &&
               (foldersToo || !os::findEntries(folder, QStringLiteral("*")).isEmpty());
    }
    if (hasWildcards(name)) {
        return !os::findEntries(
                    folder, name,
                    foldersToo ? os::EntryKinds::FilesAndFolders : os::EntryKinds::Files)
                    .isEmpty();
    }
    const QFileInfo info(internal);
    return info.exists() && (foldersToo || !info.isDir());
}

QString GetFolder(const QString& path) {
    const qsizetype separator = lastSeparator(path);
    return separator < 0 ? path : path.left(separator + 1);
}

QString GetFileName(const QString& path) {
    const qsizetype separator = lastSeparator(path);
    return separator < 0 ? path : path.mid(separator + 1);
}

void SplitFileExtension(const QString& path, QString& stem, QString& ext) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) {
        stem = path;
        ext.clear();
        return;
    }
    stem = path.left(dot);
    // Only the extension is upper-cased, so "a/Report.pdf" gives "a/Report" and "PDF".
    ext = path.mid(dot + 1).toUpper();
}

QString GetTempFolder() {
    return os::tempFolder();
}

bool CopyFileWithShell(const QString& source, const QString& target, bool silent) {
    const QFileInfo sourceInfo(ToInternalSeparators(source));
    if (!sourceInfo.isFile()) {
        return false;
    }
    QString targetPath = ToInternalSeparators(target);
    if (QFileInfo(targetPath).isDir()) {
        targetPath = QDir(targetPath).filePath(sourceInfo.fileName());
    }
    // The same file after resolving links is refused. A missing target has an empty canonical
    // path, so it never matches.
    if (QFileInfo(targetPath).canonicalFilePath() == sourceInfo.canonicalFilePath()) {
        return false;
    }
    if (!silent && QFileInfo::exists(targetPath) &&
        ui::MsgBox(QStringLiteral("The file \"%1\" already exists.\r\n\r\n"
                                  "Do you want to replace it?")
                       .arg(QDir::toNativeSeparators(targetPath)),
                   ui::vbYesNo + ui::vbQuestion, QStringLiteral("Copy file")) != ui::vbYes) {
        return false;
    }

    QFile in(sourceInfo.absoluteFilePath());
    QSaveFile out(targetPath);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) {
        return false;
    }
    // The copy reads 1 MiB at a time and reports progress in thousandths, so a 3 MiB file shows
    // 333, 666 and 1000.
    constexpr qint64 kChunk = 1 << 20;
    const qint64 total = in.size();
    std::unique_ptr<QProgressDialog> progress;
    if (!silent) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("Copying \"%1\"").arg(sourceInfo.fileName()), QStringLiteral("Cancel"),
            0, 1000, QApplication::activeWindow());
        progress->setWindowTitle(QStringLiteral("Copy file"));
        progress->setWindowModality(Qt::WindowModal);
    }
    qint64 copied = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty chunk before atEnd means a read error. cancelWriting discards the temporary
        // file, so the target stays as it was.
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
        copied += chunk.size();
        if (progress) {
            progress->setValue(total > 0 ? static_cast<int>(copied * 1000 / total) : 1000);
            if (progress->wasCanceled()) {
                out.cancelWriting();
                return false;
            }
        }
    }
    // commit renames the temporary file over the target and gives false when that fails.
    return out.commit();
}

}  // namespace core

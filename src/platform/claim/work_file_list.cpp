#include "platform/claim/work_file_list.h"

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace claim {

namespace {

// One file a note, named by a digest of its first path, holding the paths one a line.
QString listFolder() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    return data.isEmpty() ? QString() : data + QStringLiteral("/unclaimed-work-files");
}

// Removes path, a folder with everything in it; true when it is gone.
bool removed(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISDIR(info.st_mode))
        return QDir(path).removeRecursively();
    return ::unlink(name.constData()) == 0 || errno == ENOENT;
}

}  // namespace

QString noteWorkFiles(const QStringList& paths) {
    const QString folder = listFolder();
    if (folder.isEmpty() || paths.isEmpty() || !QDir().mkpath(folder))
        return QString();
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(paths.first().toUtf8(), QCryptographicHash::Sha1).toHex());
    QSaveFile note(folder + QLatin1Char('/') + key);
    if (!note.open(QIODevice::WriteOnly))
        return QString();
    note.write(paths.join(QLatin1Char('\n')).toUtf8());
    return note.commit() ? key : QString();
}

void forgetWorkFiles(const QString& key) {
    const QString folder = listFolder();
    if (!folder.isEmpty() && !key.isEmpty())
        QFile::remove(folder + QLatin1Char('/') + key);
}

void removeListedWorkFiles() {
    const QString folder = listFolder();
    if (folder.isEmpty())
        return;
    const QStringList keys = QDir(folder).entryList(QDir::Files);
    for (const QString& key : keys) {
        QFile note(folder + QLatin1Char('/') + key);
        if (!note.open(QIODevice::ReadOnly))
            continue;
        const QStringList paths =
            QString::fromUtf8(note.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        note.close();
        bool allGone = true;
        for (const QString& path : paths)
            allGone = removed(path) && allGone;
        if (allGone)
            note.remove();
    }
}

}  // namespace claim

#include "platform/os/network_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace os {

namespace {

// Mount points in the mount table write blanks, tabs, new lines and backslashes as octal
// escapes ("\040").
QString unescapeMountPoint(const QString& text) {
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('\\') && i + 3 < text.size()) {
            bool ok = false;
            const int code = text.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                result += QChar(code);
                i += 3;
                continue;
            }
        }
        result += text.at(i);
    }
    return result;
}

bool holds(const QString& mountPoint, const QString& path) {
    if (mountPoint == QLatin1String("/"))
        return true;
    return path == mountPoint || path.startsWith(mountPoint + QLatin1Char('/'));
}

// The deepest folder of path that exists, with links resolved.
QString existingCanonicalPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    QString candidate = info.absoluteFilePath();
    while (!candidate.isEmpty()) {
        const QFileInfo here(candidate);
        if (here.exists())
            return here.canonicalFilePath();
        const QString parent = here.absolutePath();
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return QString();
}

}  // namespace

QString fileSystemTypeOf(const QString& absolutePath, const QString& mountInfo) {
    QString bestType;
    qsizetype bestLength = -1;
    for (const QString& line : mountInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // id parent major:minor root mount-point options [optional fields] - type source ...
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const qsizetype separator = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || separator < 5 || separator + 1 >= fields.size())
            continue;
        const QString mountPoint = unescapeMountPoint(fields.at(4));
        if (!holds(mountPoint, absolutePath) || mountPoint.size() < bestLength)
            continue;
        bestLength = mountPoint.size();
        bestType = fields.at(separator + 1);
    }
    return bestType;
}

bool isNetworkFileSystem(const QString& type) {
    static const QStringList network = {
        QStringLiteral("nfs"),        QStringLiteral("nfs4"),
        QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"),      QStringLiteral("smb"),
        QStringLiteral("ncpfs"),      QStringLiteral("9p"),
        QStringLiteral("afs"),        QStringLiteral("ceph"),
        QStringLiteral("glusterfs"),  QStringLiteral("lustre"),
        QStringLiteral("gpfs"),       QStringLiteral("davfs"),
        QStringLiteral("coda"),       QStringLiteral("sshfs"),
        QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.glusterfs"),
        QStringLiteral("fuse.davfs"), QStringLiteral("fuse.rclone"),
        QStringLiteral("fuse.s3fs"),  QStringLiteral("fuse.smbnetfs"),
        QStringLiteral("fuse.ceph")};
    return network.contains(type.toLower());
}

bool IsNetworkPath(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.startsWith(QLatin1String("\\\\")) || trimmed.startsWith(QLatin1String("//")))
        return true;
    const QString canonical = existingCanonicalPath(trimmed);
    if (canonical.isEmpty())
        return false;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    return isNetworkFileSystem(fileSystemTypeOf(canonical, QString::fromUtf8(table.readAll())));
}

}  // namespace os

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

// path with the links of its deepest part that exists resolved, and the rest (names not
// there yet, or on a mount that does not answer) as it stands.
QString existingCanonicalPath(const QString& path) {
    QFileInfo info(QDir::cleanPath(QDir::fromNativeSeparators(path)));
    QString candidate = info.absoluteFilePath();
    QString rest;
    while (!candidate.isEmpty()) {
        const QFileInfo here(candidate);
        if (here.exists()) {
            const QString resolved = here.canonicalFilePath();
            return resolved == QLatin1String("/") && !rest.isEmpty() ? rest : resolved + rest;
        }
        const QString parent = here.absolutePath();
        if (parent == candidate)
            break;
        rest.prepend(QLatin1Char('/') + here.fileName());
        candidate = parent;
    }
    return QString();
}

// The mount of the mount table that holds absolutePath: its file system's type and its
// options, those of the mount and those of its file system joined.
struct Mount {
    QString type;
    QStringList options;
};

Mount mountOf(const QString& absolutePath, const QString& mountInfo) {
    Mount best;
    qsizetype bestLength = -1;
    for (const QString& line : mountInfo.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // id parent major:minor root mount-point options [optional fields] - type source
        // file-system-options
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const qsizetype separator = fields.indexOf(QStringLiteral("-"));
        if (fields.size() < 5 || separator < 5 || separator + 1 >= fields.size())
            continue;
        const QString mountPoint = unescapeMountPoint(fields.at(4));
        if (!holds(mountPoint, absolutePath) || mountPoint.size() < bestLength)
            continue;
        bestLength = mountPoint.size();
        best.type = fields.at(separator + 1);
        best.options = fields.at(5).split(QLatin1Char(','));
        if (separator + 3 < fields.size())
            best.options += fields.at(separator + 3).split(QLatin1Char(','));
    }
    return best;
}

}  // namespace

QString fileSystemTypeOf(const QString& absolutePath, const QString& mountInfo) {
    return mountOf(absolutePath, mountInfo).type;
}

bool locksReachOtherComputers(const QString& absolutePath, const QString& mountInfo) {
    const Mount mount = mountOf(absolutePath, mountInfo);
    const QString type = mount.type.toLower();
    // The computer that serves a folder of its own disk takes its clients' locks on it as
    // locks of its own file system.
    if (isLocalFileSystem(type))
        return true;
    const auto has = [&mount](const char* option) {
        return mount.options.contains(QLatin1String(option));
    };
    if (type == QLatin1String("nfs") || type == QLatin1String("nfs4"))
        return !has("nolock") && !has("local_lock=posix") && !has("local_lock=all");
    if (type == QLatin1String("cifs") || type == QLatin1String("smb3"))
        return !has("nobrl");
    // Cluster file systems and FUSE file systems whose servers keep the locks of all their
    // clients; every other keeps them on this computer, or may.
    static const QStringList passing = {QStringLiteral("ceph"), QStringLiteral("fuse.ceph-fuse"),
                                        QStringLiteral("fuse.glusterfs"),
                                        QStringLiteral("fuse.delayfs")};
    return passing.contains(type);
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

bool isLocalFileSystem(const QString& type) {
    static const QStringList local = {
        QStringLiteral("ext2"),     QStringLiteral("ext3"),     QStringLiteral("ext4"),
        QStringLiteral("xfs"),      QStringLiteral("btrfs"),    QStringLiteral("f2fs"),
        QStringLiteral("jfs"),      QStringLiteral("reiserfs"), QStringLiteral("zfs"),
        QStringLiteral("bcachefs"), QStringLiteral("nilfs2"),   QStringLiteral("tmpfs"),
        QStringLiteral("ramfs"),    QStringLiteral("overlay"),  QStringLiteral("vfat"),
        QStringLiteral("exfat"),    QStringLiteral("ntfs3"),    QStringLiteral("hfsplus")};
    return local.contains(type.toLower());
}

namespace {

// What `told` gives for the canonical form of path and this process's mount table;
// `otherwise` where either can't be had.
template <typename Told, typename Result>
Result ofMountTable(const QString& path, Told told, Result otherwise) {
    const QString canonical = existingCanonicalPath(path);
    if (canonical.isEmpty())
        return otherwise;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return otherwise;
    return told(canonical, QString::fromUtf8(table.readAll()));
}

// The type of the file system that holds path, "" where it can't be told.
QString fileSystemTypeOfPath(const QString& path) {
    return ofMountTable(path, fileSystemTypeOf, QString());
}

bool isServerPath(const QString& path) {
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

}  // namespace

bool IsNetworkPath(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (isServerPath(trimmed))
        return true;
    return isNetworkFileSystem(fileSystemTypeOfPath(trimmed));
}

bool IsOnLocalDisk(const QString& path) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty() || isServerPath(trimmed))
        return false;
    return isLocalFileSystem(fileSystemTypeOfPath(trimmed));
}

bool LocksReachOtherComputers(const QString& path) {
    return ofMountTable(path.trimmed(), locksReachOtherComputers, false);
}

}  // namespace os

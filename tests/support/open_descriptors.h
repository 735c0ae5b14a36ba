#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

// The descriptors this process has open on the file at `path`, as /proc tells them.
inline QList<int> openDescriptorsOf(const QString& path) {
    const QString file = QFileInfo(path).absoluteFilePath();
    QList<int> found;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString& name : fds.entryList(QDir::Files | QDir::System)) {
        if (QFileInfo(fds.filePath(name)).symLinkTarget() == file)
            found << name.toInt();
    }
    return found;
}

// What a file server that lost this process's locks on the file at `path` leaves it (its
// connection to the server was made anew): every descriptor open on the file, but no lock on it.
inline void loseLocksOn(const QString& path) {
    for (const int fd : openDescriptorsOf(path)) {
        struct flock all = {};
        all.l_type = F_UNLCK;
        all.l_whence = SEEK_SET;
        ::fcntl(fd, F_OFD_SETLK, &all);
    }
}

// Closes every descriptor this process has open on the file at `path`, as one closed under it.
inline void closeDescriptorsOf(const QString& path) {
    for (const int fd : openDescriptorsOf(path))
        ::close(fd);
}

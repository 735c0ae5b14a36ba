#include "platform/os/file_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/os/file_lookup.h"
#include "platform/os/work_files.h"

namespace os {

namespace {

RenameResult failedWith(const QString& path, int error, FileFailure* failure) {
    if (failure)
        *failure = fileFailure(path, error);
    return RenameResult::Failed;
}

// The result of a call that refuses a name that is taken with EEXIST.
RenameResult failure(const QString& path, int error, FileFailure* failed) {
    return error == EEXIST ? RenameResult::Exists : failedWith(path, error, failed);
}

bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;  // EOPNOTSUPP too
}

QByteArray systemPath(const QString& path) {
    return QFile::encodeName(path);
}

// Removes to, the reservation this process made, while it is still empty.
void removeOwnReservation(const QString& to) {
    struct stat info {};
    if (::stat(systemPath(to).constData(), &info) == 0 && info.st_size == 0)
        ::unlink(systemPath(to).constData());
}

RenameResult renameOverReservation(QString& from, const QString& to, FileFailure* failed) {
    const QString marked = workPathReserving(from, QFileInfo(to).fileName());
    if (marked != from) {
        if (::rename(systemPath(from).constData(), systemPath(marked).constData()) != 0) {
            const int error = errno;
            if (lookUpFile(marked).found())
                from = marked;
            return failedWith(to, error, failed);
        }
        from = marked;
    }
    const int fd =
        ::open(systemPath(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(to, errno, failed);
    if (::close(fd) != 0) {
        const int error = errno;
        removeOwnReservation(to);
        return failedWith(to, error, failed);
    }
    if (::rename(systemPath(from).constData(), systemPath(to).constData()) == 0)
        return RenameResult::Done;
    const int error = errno;
    const FileLookup left = lookUpFile(from);
    // The rename was carried out and its answer lost: nobody else writes the reservation.
    if (left.missing() && lookUpFile(to).found())
        return RenameResult::Done;
    if (left.found())
        removeOwnReservation(to);
    return failedWith(to, error, failed);
}

}  // namespace

RenameResult renameWithoutReplacing(QString& from, const QString& to, FileFailure* failed) {
    const QByteArray source = systemPath(from);
    const QByteArray target = systemPath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Done;
    const int error = errno;
    // File systems without the exclusive rename (network shares among them) still
    // refuse a hard link onto a name that exists.
    if (!unsupported(error))
        return failure(to, error, failed);
    if (::link(source.constData(), target.constData()) == 0) {
        // A work name that stays is a second name of the finished file, removed later.
        ::unlink(source.constData());
        return RenameResult::Done;
    }
    const int linkError = errno;
    if (!unsupported(linkError) && linkError != EPERM)
        return failure(to, linkError, failed);
    return renameOverReservation(from, to, failed);
}

}  // namespace os

#include "platform/os/file_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/claim/claimed_file.h"
#include "platform/claim/rename_outcome.h"
#include "platform/os/work_files.h"

namespace os {

namespace {

RenameResult failedWith(const QString& path, int error, FileFailure* failure) {
    if (failure)
        *failure = fileFailure(path, error);
    return RenameResult::Failed;
}

// Whether a call that was to give the work file from (open as fd) another name may have
// happened: its work name is gone (a rename) or is one of two (a link).
bool mayHaveNamed(int fd, const QString& from) {
    struct stat own {};
    return !claim::namesFile(from, fd) || (::fstat(fd, &own) == 0 && own.st_nlink > 1);
}

// The result of a call that gives the work file from (open as fd) the name to and answered
// `error`: Done where it happened all the same (its answer lost; a client that asked again may
// then be told that the name is taken, by this very file), Exists where it refused a name that
// another file has (the system, or the client from what it knows, answers so), else Failed. A
// refused name counts as taken by this file only where the work name shows that the call may
// have happened: another file of the same bytes may hold it (rename_outcome.h).
RenameResult outcome(int fd, const QString& from, const QString& to, int error,
                     FileFailure* failed) {
    if ((error != EEXIST || mayHaveNamed(fd, from)) &&
        claim::renamedTo(to, fd) == claim::Renamed::Yes)
        return RenameResult::Done;
    if (error == EEXIST)
        return RenameResult::Exists;
    return failedWith(to, error, failed);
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

// Renames the work file open as fd from `from` to `to` in its folder: 0, or the error number
// where it did not happen.
int renameWorkFile(int fd, const QString& from, const QString& to) {
    if (::rename(systemPath(from).constData(), systemPath(to).constData()) == 0)
        return 0;
    const int error = errno;
    return claim::renamedTo(to, fd) == claim::Renamed::Yes ? 0 : error;
}

RenameResult renameOverReservation(int fd, QString& from, const QString& to, FileFailure* failed) {
    const QString unmarked = from;
    const QString marked = workPathReserving(from, QFileInfo(to).fileName());
    if (marked != from) {
        if (const int error = renameWorkFile(fd, from, marked); error != 0)
            return failedWith(to, error, failed);
        from = marked;
    }
    const int reservation =
        ::open(systemPath(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (reservation < 0 && errno == EEXIST) {
        // The empty file under to may be another workstation's reservation: a work file that
        // kept its mark would take it for its own and remove it with its work folder.
        if (from != unmarked) {
            if (const int error = renameWorkFile(fd, from, unmarked); error != 0)
                return failedWith(to, error, failed);
            from = unmarked;
        }
        return RenameResult::Exists;
    }
    if (reservation < 0)
        return failedWith(to, errno, failed);
    if (::close(reservation) != 0) {
        const int error = errno;
        removeOwnReservation(to);
        return failedWith(to, error, failed);
    }
    if (::rename(systemPath(from).constData(), systemPath(to).constData()) == 0)
        return RenameResult::Done;
    const int error = errno;
    switch (claim::renamedTo(to, fd)) {
        case claim::Renamed::Yes:
            return RenameResult::Done;
        case claim::Renamed::No:
            removeOwnReservation(to);
            break;
        case claim::Renamed::Unknown:
            // The reservation goes with the marked work file.
            break;
    }
    return failedWith(to, error, failed);
}

RenameResult renameOpen(int fd, QString& from, const QString& to, FileFailure* failed) {
    const QByteArray source = systemPath(from);
    const QByteArray target = systemPath(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return RenameResult::Done;
    const int error = errno;
    // File systems without the exclusive rename (network shares among them) still
    // refuse a hard link onto a name that exists.
    if (!unsupported(error))
        return outcome(fd, from, to, error, failed);
    RenameResult linked = RenameResult::Done;
    if (::link(source.constData(), target.constData()) != 0) {
        const int linkError = errno;
        if (unsupported(linkError) || linkError == EPERM)
            return renameOverReservation(fd, from, to, failed);
        linked = outcome(fd, from, to, linkError, failed);
    }
    // A work name that stays is a second name of the finished file, removed with its work
    // folder.
    if (linked == RenameResult::Done)
        ::unlink(source.constData());
    return linked;
}

}  // namespace

RenameResult renameWithoutReplacing(QString& from, const QString& to, FileFailure* failed) {
    // The work file is known by a descriptor of its own while its new name is given: whether
    // the name took it is told by that (platform/claim/rename_outcome.h).
    const int fd = ::open(systemPath(from).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failedWith(from, errno, failed);
    const RenameResult result = renameOpen(fd, from, to, failed);
    ::close(fd);
    return result;
}

}  // namespace os

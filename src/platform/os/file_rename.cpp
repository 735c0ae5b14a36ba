#include "platform/os/file_rename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "platform/claim/rename_outcome.h"
#include "platform/os/work_files.h"

namespace os {

namespace {

RenameResult failedWith(const QString& path, int error, FileFailure* failure) {
    if (failure)
        *failure = fileFailure(path, error);
    return RenameResult::Failed;
}

// The result of a call that gives the work file from (open as fd) the name to and answered
// `error`: Done where it happened all the same (platform/claim/rename_outcome.h), Exists where it
// refused a name that another file has (the system, or the client from what it knows, answers
// so), else Failed.
RenameResult outcome(int fd, const NearPlace& from, const NearPlace& to, const QString& target,
                     int error, FileFailure* failed) {
    if (claim::renamedExclusively(fd, from.folder(), from.nameText(), to.folder(), to.nameText(),
                                  error) == claim::Renamed::Yes)
        return RenameResult::Done;
    if (error == EEXIST)
        return RenameResult::Exists;
    return failedWith(target, error, failed);
}

// Closes a descriptor when it goes.
struct Closing {
    int fd;
    ~Closing() { ::close(fd); }
};

bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == ENOTSUP;  // EOPNOTSUPP too
}

int renamedAt(const NearPlace& from, const NearPlace& to, unsigned int flags = 0) {
    return ::renameat2(from.folder(), from.name().constData(), to.folder(), to.name().constData(),
                       flags);
}

// Removes to, the reservation this process made, while it is still empty.
void removeOwnReservation(const NearPlace& to) {
    struct stat info {};
    if (::fstatat(to.folder(), to.name().constData(), &info, 0) == 0 && info.st_size == 0)
        ::unlinkat(to.folder(), to.name().constData(), 0);
}

// Renames the work file open as fd from `from` to `to` in its folder: 0, or the error number
// where it did not happen.
int renameWorkFile(int fd, const QString& from, const QString& to) {
    const NearPlace source(from);
    const NearPlace target(to);
    int error = 0;
    return claim::renameReplacing(fd, source.folder(), source.name(), target.folder(),
                                  target.nameText(), &error) == claim::Renamed::Yes
               ? 0
               : error;
}

RenameResult renameOverReservation(int fd, QString& from, const NearPlace& to,
                                   const QString& target, FileFailure* failed) {
    const QString unmarked = from;
    // A work file made with the mark of this name carries it already.
    const QString marked = workPathReserving(from, QFileInfo(target).fileName());
    if (marked != from) {
        if (const int error = renameWorkFile(fd, from, marked); error != 0)
            return failedWith(target, error, failed);
        from = marked;
    }
    const int reservation =
        ::openat(to.folder(), to.name().constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (reservation < 0 && errno == EEXIST) {
        // The empty file under to may be another workstation's reservation: a work file that
        // kept its mark would take it for its own and remove it with its work folder.
        if (from != unmarked) {
            if (const int error = renameWorkFile(fd, from, unmarked); error != 0)
                return failedWith(target, error, failed);
            from = unmarked;
        }
        return RenameResult::Exists;
    }
    if (reservation < 0)
        return failedWith(target, errno, failed);
    if (::close(reservation) != 0) {
        const int error = errno;
        removeOwnReservation(to);
        return failedWith(target, error, failed);
    }
    const NearPlace source(from);
    int error = 0;
    switch (claim::renameReplacing(fd, source.folder(), source.name(), to.folder(), to.nameText(),
                                   &error)) {
        case claim::Renamed::Yes:
            return RenameResult::Done;
        case claim::Renamed::No:
            removeOwnReservation(to);
            break;
        case claim::Renamed::Unknown:
            // The reservation goes with the marked work file.
            break;
    }
    return failedWith(target, error, failed);
}

RenameResult renameOpen(int fd, QString& from, const QString& to, FileFailure* failed) {
    const NearPlace source(from);
    const NearPlace target(to);
    if (renamedAt(source, target, RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    const int error = errno;
    // File systems without the exclusive rename (network shares among them) still
    // refuse a hard link onto a name that exists.
    if (!unsupported(error))
        return outcome(fd, source, target, to, error, failed);
    RenameResult linked = RenameResult::Done;
    if (::linkat(source.folder(), source.name().constData(), target.folder(),
                 target.name().constData(), 0) != 0) {
        const int linkError = errno;
        if (unsupported(linkError) || linkError == EPERM)
            return renameOverReservation(fd, from, target, to, failed);
        linked = outcome(fd, source, target, to, linkError, failed);
    }
    // A work name that stays is a second name of the finished file, removed with its work
    // folder.
    if (linked == RenameResult::Done)
        ::unlinkat(source.folder(), source.name().constData(), 0);
    return linked;
}

}  // namespace

RenameResult renameWithoutReplacing(QString& from, const QString& to, FileFailure* failed) {
    // The work file is known by a descriptor of its own while its new name is given: whether
    // the name took it is told by that (platform/claim/rename_outcome.h).
    const NearPlace source(from);
    const int fd = ::openat(source.folder(), source.name().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failedWith(from, errno, failed);
    const RenameResult result = renameOpen(fd, from, to, failed);
    ::close(fd);
    return result;
}

RenameResult renameFolderWithoutReplacing(const QString& from, const QString& to,
                                          FileFailure* failed) {
    const NearPlace source(from);
    const NearPlace target(to);
    // Known by a descriptor that only names it (no open folder on the share, which a server may
    // count as the folder in use), so that whether a call whose answer was an error happened
    // is told by what the name holds (platform/claim/rename_outcome.h).
    const int fd =
        ::openat(source.folder(), source.name().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return failedWith(from, errno, failed);
    const Closing closing{fd};
    if (renamedAt(source, target, RENAME_NOREPLACE) == 0)
        return RenameResult::Done;
    const int exclusiveError = errno;
    // Told that the name is taken, by this very folder where the answer of a rename that
    // happened was lost and the client asked again.
    if (exclusiveError == EEXIST || exclusiveError == ENOTEMPTY)
        return claim::folderRenamedTo(from, to, fd) == claim::Renamed::Yes ? RenameResult::Done
                                                                           : RenameResult::Exists;
    if (!unsupported(exclusiveError))
        return claim::folderRenamedTo(from, to, fd) == claim::Renamed::Yes
                   ? RenameResult::Done
                   : failedWith(to, exclusiveError, failed);
    // A folder renamed over an empty folder takes its place: one made here first, which
    // nobody else can have made, reserves the name.
    if (::mkdirat(target.folder(), target.name().constData(), 0700) != 0)
        return errno == EEXIST ? RenameResult::Exists : failedWith(to, errno, failed);
    if (renamedAt(source, target) == 0)
        return RenameResult::Done;
    const int error = errno;
    switch (claim::folderRenamedTo(from, to, fd)) {
        case claim::Renamed::Yes:
            return RenameResult::Done;
        case claim::Renamed::No:
            // The reservation, empty, goes; where it can't, it stays as an empty folder.
            ::unlinkat(target.folder(), target.name().constData(), AT_REMOVEDIR);
            break;
        case claim::Renamed::Unknown:
            break;
    }
    return failedWith(to, error, failed);
}

}  // namespace os

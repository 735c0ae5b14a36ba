#include "platform/claim/claimed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include "platform/claim/work_file_list.h"

namespace claim {

namespace {

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The files this process holds claimed, by absolute path: its own sweeps never open them (a
// descriptor of the process closed on a file ends SQLite's locks of the process on it).
QMutex claimedMutex;
QSet<QString>& claimed() {
    static QSet<QString> paths;
    return paths;
}

QString absolute(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

void noteClaimed(const QString& path) {
    const QMutexLocker lock(&claimedMutex);
    claimed().insert(absolute(path));
}

void forgetClaimed(const QString& path) {
    const QMutexLocker lock(&claimedMutex);
    claimed().remove(absolute(path));
}

bool withoutLocks(int error) {
    return error == EINVAL || error == ENOLCK || error == EOPNOTSUPP;
}

}  // namespace

Claim take(int fd, int* error) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = kClaimByte;
    lock.l_len = 1;
    int rc = 0;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc == -1 && errno == EINTR);
    if (rc == 0)
        return Claim::Held;
    if (errno == EAGAIN || errno == EACCES)
        return Claim::HeldElsewhere;
    if (withoutLocks(errno))
        return Claim::NoLocks;
    if (error)
        *error = errno;
    return Claim::Failed;
}

bool namesFile(const QString& path, int fd) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(encoded(path).constData(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

bool claimedHere(const QString& path) {
    const QMutexLocker lock(&claimedMutex);
    return claimed().contains(absolute(path));
}

ClaimedFile::~ClaimedFile() {
    letGo(false);
}

ClaimedFile::Made ClaimedFile::make(const QString& path, const QStringList& leftBehind,
                                    int* error) {
    letGo(false);
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return Made::Taken;
        if (error)
            *error = errno;
        return Made::Failed;
    }
    // The claim is taken at once. A sweep that removed the new file in between, holding its
    // claim, has left it without its name once the claim is had here.
    int claimError = 0;
    const Claim claim = take(fd, &claimError);
    if (claim == Claim::HeldElsewhere || (claim == Claim::Held && !namesFile(path, fd))) {
        ::close(fd);
        return Made::Taken;
    }
    if (claim == Claim::Failed) {
        // Nobody else may take it for left, and nothing may be written into it unclaimed.
        ::close(fd);
        ::unlink(encoded(path).constData());
        if (error)
            *error = claimError;
        return Made::Failed;
    }
    fd_ = fd;
    path_ = path;
    noteClaimed(path_);
    if (claim == Claim::NoLocks) {
        listed_ = noteWorkFiles(leftBehind);
        return Made::Unclaimed;
    }
    return Made::Claimed;
}

Claim ClaimedFile::takeOver(const QString& path, int* error) {
    letGo(false);
    if (claimedHere(path))
        return Claim::HeldElsewhere;
    return openClaimed(path, false, error);
}

Claim ClaimedFile::openClaimed(const QString& path, bool keepUnclaimed, int* error) {
    const int fd = ::open(encoded(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return Claim::Failed;
    }
    int claimError = 0;
    Claim claim = take(fd, &claimError);
    const bool kept = claim == Claim::Held || (keepUnclaimed && claim == Claim::NoLocks);
    // Another removed it meanwhile: nothing is left to hold.
    if (kept && !namesFile(path, fd)) {
        claim = Claim::Failed;
        claimError = ENOENT;
    }
    if (!kept || claim == Claim::Failed) {
        ::close(fd);
        if (error)
            *error = claimError;
        return claim;
    }
    fd_ = fd;
    path_ = path;
    noteClaimed(path_);
    return claim;
}

void ClaimedFile::movedTo(const QString& path) {
    forgetClaimed(path_);
    path_ = path;
    noteClaimed(path_);
}

void ClaimedFile::suspend() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    forgetClaimed(path_);
}

Claim ClaimedFile::resume(const QString& path, int* error) {
    if (fd_ >= 0)
        return Claim::Held;
    return openClaimed(path, true, error);
}

void ClaimedFile::letGo(bool gone) {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    forgetClaimed(path_);
    if (gone && !listed_.isEmpty())
        forgetWorkFiles(listed_);
    listed_.clear();
}

bool removeUnclaimed(const QString& path, const std::function<bool()>& remove) {
    ClaimedFile file;
    int error = 0;
    switch (file.takeOver(path, &error)) {
        case Claim::Held:
            return remove();
        case Claim::Failed:
            return error == ENOENT;
        case Claim::HeldElsewhere:
        case Claim::NoLocks:
            return true;
    }
    return true;
}

}  // namespace claim

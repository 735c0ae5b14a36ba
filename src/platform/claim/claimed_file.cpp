#include "platform/claim/claimed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

#include "platform/claim/rename_outcome.h"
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

Place placeOf(const QString& path) {
    return {AT_FDCWD, path, path};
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
    return make(placeOf(path), leftBehind, error);
}

ClaimedFile::Made ClaimedFile::make(const Place& place, const QStringList& leftBehind, int* error,
                                    bool lookAgain) {
    letGo(false);
    const int fd = ::openat(place.folder, encoded(place.name).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return Made::Taken;
        if (error)
            *error = errno;
        return Made::Failed;
    }
    // The claim is taken at once. A sweep that removed the new file in between, holding its
    // claim, has left it without its name once the claim is had here: the name is looked at
    // again (one call on the share), where a sweep can have done so.
    int claimError = 0;
    const Claim claim = take(fd, &claimError);
    if (claim == Claim::HeldElsewhere ||
        (claim == Claim::Held && lookAgain &&
         renamedAt(place.folder, place.name, fd) != Renamed::Yes)) {
        ::close(fd);
        return Made::Taken;
    }
    if (claim == Claim::Failed) {
        // Nobody else may take it for left, and nothing may be written into it unclaimed.
        ::close(fd);
        ::unlinkat(place.folder, encoded(place.name).constData(), 0);
        if (error)
            *error = claimError;
        return Made::Failed;
    }
    fd_ = fd;
    place_ = place;
    noteClaimed(place_.path);
    if (claim == Claim::NoLocks) {
        listed_ = noteWorkFiles(leftBehind);
        return Made::Unclaimed;
    }
    return Made::Claimed;
}

Claim ClaimedFile::takeOver(const QString& path, int* error) {
    return takeOver(placeOf(path), error);
}

Claim ClaimedFile::takeOver(const Place& place, int* error) {
    letGo(false);
    if (claimedHere(place.path))
        return Claim::HeldElsewhere;
    return openClaimed(place, -1, false, error);
}

Claim ClaimedFile::openClaimed(const Place& place, int known, bool keepUnclaimed, int* error) {
    const int fd = ::openat(place.folder, encoded(place.name).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return Claim::Failed;
    }
    int claimError = 0;
    Claim claim = take(fd, &claimError);
    const bool kept = claim == Claim::Held || (keepUnclaimed && claim == Claim::NoLocks);
    if (kept) {
        // Held, it is looked at by its name once more: another may have removed it meanwhile
        // (or, where it is known, put another file under that name), and then nothing is left
        // to hold. A look that failed tells nothing: the file may well be there.
        int lookError = 0;
        switch (renamedAt(place.folder, place.name, known >= 0 ? known : fd, &lookError)) {
            case Renamed::Yes:
                break;
            case Renamed::No:
                claim = Claim::Failed;
                claimError = ENOENT;
                break;
            case Renamed::Unknown:
                claim = Claim::Failed;
                claimError = lookError;
                break;
        }
    }
    if (!kept || claim == Claim::Failed) {
        ::close(fd);
        if (error)
            *error = claimError;
        return claim;
    }
    fd_ = fd;
    place_ = place;
    noteClaimed(place_.path);
    return claim;
}

void ClaimedFile::movedTo(const QString& path) {
    movedTo(placeOf(path));
}

void ClaimedFile::movedTo(const Place& place) {
    forgetClaimed(place_.path);
    place_ = place;
    if (fd_ >= 0)
        noteClaimed(place_.path);
}

void ClaimedFile::suspend() {
    if (fd_ < 0)
        return;
    // A descriptor that only names the file: the system opens nothing on the share for it.
    named_ = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(fd_)).constData(),
                    O_PATH | O_CLOEXEC);
    ::close(fd_);
    fd_ = -1;
    forgetClaimed(place_.path);
}

Claim ClaimedFile::resume(const Place& place, int* error) {
    if (fd_ >= 0)
        return Claim::Held;
    const Claim claim = openClaimed(place, named_, true, error);
    if (fd_ >= 0)
        closeNamed();
    return claim;
}

void ClaimedFile::closeNamed() {
    if (named_ >= 0)
        ::close(named_);
    named_ = -1;
}

void ClaimedFile::letGo(bool gone) {
    closeNamed();
    if (fd_ < 0 && listed_.isEmpty())
        return;
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        forgetClaimed(place_.path);
    }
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

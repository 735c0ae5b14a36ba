#include "platform/os/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/claim/rename_outcome.h"
#include "platform/claim/share_error.h"
#include "platform/os/file_lookup.h"
#include "platform/os/work_files.h"

namespace os {

namespace {

constexpr qint64 kCopyChunk = 1 << 20;

bool folderUnreachable(const QString& path) {
    return lookUpFile(QFileInfo(path).absolutePath()).unreachable();
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

bool fail(const QString& path, int error, FileFailure* failure) {
    if (failure)
        *failure = fileFailure(path, error);
    return false;
}

bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void removeNew(const QString& path) {
    const NearPlace place(path);
    ::unlinkat(place.folder(), place.name().constData(), 0);
}

// Syncs and closes fd, the new file path; on a failure removes path.
bool finishNewFile(int fd, const QString& path, FileFailure* failure) {
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        removeNew(path);
        return fail(path, error, failure);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        removeNew(path);
        return fail(path, error, failure);
    }
    return true;
}

// Ends a new file path whose writing failed with error.
bool abandonNewFile(int fd, const QString& path, int error, FileFailure* failure) {
    ::close(fd);
    removeNew(path);
    return fail(path, error, failure);
}

// Reads fd to its end and hands each piece to take. 0 when all was read and taken; the
// read's error number, or -1 when take refused a piece.
int readPieces(int fd, const std::function<bool(const char*, qint64)>& take) {
    QByteArray piece(kCopyChunk, Qt::Uninitialized);
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), static_cast<size_t>(piece.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (!take(piece.constData(), got))
            return -1;
    }
}

// Creates the new file path, open for `access` (O_WRONLY or O_RDWR).
int createNew(const QString& path, int mode, int access = O_WRONLY) {
    const NearPlace place(path);
    return ::openat(place.folder(), place.name().constData(), access | O_CREAT | O_EXCL | O_CLOEXEC,
                    mode);
}

}  // namespace

FileFailure fileFailure(const QString& path, int errorNumber) {
    FileFailure failure;
    failure.path = path;
    failure.reason = QString::fromLocal8Bit(std::strerror(errorNumber));
    failure.unreachable = claim::isNetworkError(errorNumber) || folderUnreachable(path);
    return failure;
}

FileFailure fileFailure(const QString& path, const QString& reason) {
    FileFailure failure;
    failure.path = path;
    failure.reason = reason;
    failure.unreachable = folderUnreachable(path);
    return failure;
}

bool readWholeFile(const QString& path, QByteArray& bytes, FileFailure* failure) {
    bytes.clear();
    const int fd = ::open(encoded(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(path, errno, failure);
    const int error = readPieces(fd, [&bytes](const char* data, qint64 size) {
        bytes.append(data, size);
        return true;
    });
    ::close(fd);
    if (error == 0)
        return true;
    bytes.clear();
    return fail(path, error, failure);
}

bool writeNewFile(const QString& path, const QByteArray& bytes, FileFailure* failure, int mode) {
    const int fd = createNew(path, mode);
    if (fd < 0)
        return fail(path, errno, failure);
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return abandonNewFile(fd, path, errno, failure);
    return finishNewFile(fd, path, failure);
}

bool copyIntoNewFile(const QString& from, const QString& to, FileFailure* failure, int mode) {
    const int in = ::open(encoded(from).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return fail(from, errno, failure);
    struct stat info {};
    if (mode == kModeOfSource && ::fstat(in, &info) != 0) {
        const int error = errno;
        ::close(in);
        return fail(from, error, failure);
    }
    const int out = createNew(to, mode == kModeOfSource ? int(info.st_mode & 07777) : mode);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return fail(to, error, failure);
    }
    int writeError = 0;
    const int error = readPieces(in, [out, &writeError](const char* data, qint64 size) {
        if (writeAll(out, data, size))
            return true;
        writeError = errno;
        return false;
    });
    ::close(in);
    if (error > 0) {
        abandonNewFile(out, to, error, nullptr);
        return fail(from, error, failure);
    }
    if (error < 0)
        return abandonNewFile(out, to, writeError, failure);
    return finishNewFile(out, to, failure);
}

bool removeFile(const QString& path, FileFailure* failure) {
    const NearPlace place(path);
    if (::unlinkat(place.folder(), place.name().constData(), 0) == 0 || errno == ENOENT)
        return true;
    return fail(path, errno, failure);
}

bool syncFile(const QString& path, FileFailure* failure) {
    const NearPlace place(path);
    const int fd = ::openat(place.folder(), place.name().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(path, errno, failure);
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail(path, error, failure);
    }
    if (::close(fd) != 0)
        return fail(path, errno, failure);
    return true;
}

bool replaceFile(const QString& path, const QByteArray& bytes, const QString& workKind,
                 FileFailure* failure, int mode) {
    WorkFile work;
    FileFailure failed;
    // A failure of the work file is told by the file it was to replace.
    const auto told = [&] {
        if (isInWorkFolder(failed.path))
            failed.path = path;
        if (failure)
            *failure = failed;
        return false;
    };
    if (!work.make(QFileInfo(path).absolutePath(), workKind, {}, &failed))
        return told();
    // Written through a descriptor that stays open until the file has its name: it knows the
    // file whatever its name, so that a rename whose answer was lost is told by the file that
    // path names (platform/claim/rename_outcome.h), and the file is not opened again for that.
    const int fd = createNew(work.path(), mode, O_RDWR);
    if (fd < 0) {
        failed = fileFailure(work.path(), errno);
        return told();
    }
    if (!writeAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0) {
        abandonNewFile(fd, work.path(), errno, &failed);
        return told();
    }
    // A share client that caches writes may tell a failure only when the file is synced or a
    // descriptor of it closed: one of the same open file is.
    const int copy = ::dup(fd);
    if (copy < 0 || ::close(copy) != 0) {
        abandonNewFile(fd, work.path(), errno, &failed);
        return told();
    }
    const NearPlace from(work.path());
    const NearPlace to(path);
    int error = 0;
    const bool named = claim::renameReplacing(fd, from.folder(), from.name(), to.folder(),
                                              to.nameText(), &error) == claim::Renamed::Yes;
    ::close(fd);
    if (named)
        return true;
    failed = fileFailure(path, error);
    return told();
}

}  // namespace os

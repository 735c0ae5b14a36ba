#include "platform/claim/rename_outcome.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <QByteArray>
#include <QFile>

namespace claim {

namespace {

constexpr long kSmbMagic = 0x517B;
constexpr long kCifsMagic = 0xFF534D42;
constexpr long kSmb2Magic = 0xFE534D42;
constexpr long kFuseMagic = 0x65735546;
constexpr qint64 kChunk = 1 << 20;

// Whether the file numbers of the file system holding the name (in folder, as renamedAt takes
// it) are the server's own; false where the client may make them up, or it can't be looked at.
bool keepsServerFileNumbers(int folder, const QByteArray& name) {
    struct statfs system {};
    if ((folder == AT_FDCWD ? ::statfs(name.constData(), &system) : ::fstatfs(folder, &system)) !=
        0)
        return false;
    switch (static_cast<long>(system.f_type)) {
        case kSmbMagic:
        case kCifsMagic:
        case kSmb2Magic:
        case kFuseMagic:
            return false;
        default:
            return true;
    }
}

// Reads up to size bytes at offset; the count read, or -1.
qint64 readAt(int fd, char* data, qint64 size, qint64 offset) {
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, static_cast<size_t>(size - got), offset + got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// Whether the files open as a and b hold the same bytes.
Renamed sameBytes(int a, int b) {
    QByteArray first(kChunk, Qt::Uninitialized);
    QByteArray second(kChunk, Qt::Uninitialized);
    for (qint64 at = 0;; at += kChunk) {
        const qint64 got = readAt(a, first.data(), kChunk, at);
        const qint64 other = readAt(b, second.data(), kChunk, at);
        if (got < 0 || other < 0)
            return Renamed::Unknown;
        if (got != other ||
            std::memcmp(first.constData(), second.constData(), static_cast<size_t>(got)) != 0)
            return Renamed::No;
        if (got < kChunk)
            return Renamed::Yes;
    }
}

}  // namespace

Renamed renamedTo(const QString& target, int fd) {
    return renamedAt(AT_FDCWD, target, fd);
}

Renamed renamedAt(int folder, const QString& name, int fd, int* error) {
    const auto unknown = [error](int failed) {
        if (error)
            *error = failed;
        return Renamed::Unknown;
    };
    const QByteArray path = QFile::encodeName(name);
    struct stat named {};
    if (::fstatat(folder, path.constData(), &named, 0) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Renamed::No : unknown(errno);
    // A client that did not learn of the rename may look the work file up by its old name,
    // which it no longer has: its numbers are then unknown, and the bytes tell.
    struct stat own {};
    const bool known = ::fstat(fd, &own) == 0;
    if (known && own.st_dev == named.st_dev && own.st_ino == named.st_ino)
        return Renamed::Yes;
    if (known &&
        (keepsServerFileNumbers(folder, path) || S_ISREG(named.st_mode) != S_ISREG(own.st_mode)))
        return Renamed::No;
    // A folder's content is no token of it.
    if (!S_ISREG(named.st_mode))
        return unknown(EIO);
    const int there = ::openat(folder, path.constData(), O_RDONLY | O_CLOEXEC);
    if (there < 0)
        return errno == ENOENT ? Renamed::No : unknown(errno);
    const Renamed same = sameBytes(fd, there);
    ::close(there);
    return same == Renamed::Unknown ? unknown(EIO) : same;
}

Renamed renameReplacing(int fd, int fromFolder, const QByteArray& from, int toFolder,
                        const QString& to, int* error) {
    if (::renameat(fromFolder, from.constData(), toFolder, QFile::encodeName(to).constData()) == 0)
        return Renamed::Yes;
    const int failed = errno;
    const Renamed renamed = renamedAt(toFolder, to, fd);
    if (renamed != Renamed::Yes && error)
        *error = failed;
    return renamed;
}

Renamed renameReplacing(int fd, const QString& from, const QString& to, int* error) {
    return renameReplacing(fd, AT_FDCWD, QFile::encodeName(from), AT_FDCWD, to, error);
}

Renamed renamedExclusively(int fd, int fromFolder, const QString& from, int toFolder,
                           const QString& to, int error) {
    if (error == EEXIST && renamedAt(fromFolder, from, fd) == Renamed::Yes) {
        struct stat own {};
        if (::fstat(fd, &own) != 0 || own.st_nlink <= 1)
            return Renamed::No;
    }
    return renamedAt(toFolder, to, fd);
}

Renamed folderRenamedTo(const QString& from, const QString& to, int fd, const QString& inside) {
    const Renamed byNumbers = renamedTo(inside.isEmpty() ? to : to + QLatin1Char('/') + inside, fd);
    if (byNumbers != Renamed::Unknown)
        return byNumbers;
    struct stat info {};
    if (::lstat(QFile::encodeName(from).constData(), &info) == 0)
        return Renamed::No;
    if (errno != ENOENT && errno != ENOTDIR)
        return Renamed::Unknown;
    if (::lstat(QFile::encodeName(to).constData(), &info) == 0 && S_ISDIR(info.st_mode))
        return Renamed::Yes;
    return Renamed::Unknown;
}

}  // namespace claim

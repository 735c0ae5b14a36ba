/*
 * Empties the system's page cache of a file so that a benchmark starts cold, and measures how much
 * of the file is still cached. dropFromPageCache syncs and drops the file itself. When the two
 * environment variables place the file under the share's folder, it also drops the matching file
 * in the backing folder. It then reports, through cachedKilobytes, the residency of the file
 * dropped last; cachedKilobytes maps the file read-only and counts its resident pages with
 * mincore.
 */
#include "support/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <vector>

namespace bench {

namespace {

void syncAndDrop(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString() + " to drop its pages");
    // Changed pages are not dropped: on the disk first.
    const bool synced = fsync(fd) == 0;
    // posix_fadvise is only asked once fsync has succeeded. It returns an error number instead of
    // setting errno, so 0 means success and any other value is a failure.
    const int advised = synced ? posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) : 0;
    // The descriptor is closed before either throw, so neither failure leaves it open.
    close(fd);
    if (!synced)
        throw std::runtime_error("cannot sync " + path.toStdString());
    if (advised != 0)
        throw std::runtime_error("cannot drop the pages of " + path.toStdString());
}

// The file behind the share that `path` lies on, or an empty text.
QString fileBehindShare(const QString& path) {
    const QString share = qEnvironmentVariable("VESK_BENCH_FOLDER");
    const QString backing = qEnvironmentVariable("VESK_BENCH_SHARE_BACKING");
    if (share.isEmpty() || backing.isEmpty())
        return {};
    // For example, with the share at /mnt/s and the path /mnt/s/a/x.mdb, this gives a/x.mdb, and
    // the backing file is <backing>/a/x.mdb. A path outside the share gives a relative path
    // beginning with "..", so no backing file is named.
    const QString relative = QDir(share).relativeFilePath(QFileInfo(path).absoluteFilePath());
    if (relative.startsWith(QLatin1String("..")) || QDir::isAbsolutePath(relative))
        return {};
    return QDir(backing).filePath(relative);
}

}  // namespace

double dropFromPageCache(const QString& path) {
    syncAndDrop(path);
    const QString behind = fileBehindShare(path);
    if (behind.isEmpty())
        return cachedKilobytes(path);
    syncAndDrop(behind);
    return cachedKilobytes(behind);
}

double cachedKilobytes(const QString& path) {
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        close(fd);
        return -1;
    }
    // mmap refuses a zero length, so an empty file is answered directly as 0 kilobytes.
    if (status.st_size == 0) {
        close(fd);
        return 0;
    }
    const size_t length = static_cast<size_t>(status.st_size);
    void* map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
    // The mapping stays valid after the descriptor is closed.
    close(fd);
    if (map == MAP_FAILED)
        return -1;
    const long page = sysconf(_SC_PAGESIZE);
    // One status byte per page, rounded up: a 10,000-byte file with 4,096-byte pages needs 3.
    std::vector<unsigned char> resident((length + page - 1) / page);
    const bool known = mincore(map, length, resident.data()) == 0;
    munmap(map, length);
    if (!known)
        return -1;
    size_t cached = 0;
    for (const unsigned char r : resident)
        cached += r & 1;
    // For example, 3 resident pages of 4,096 bytes give 12 kilobytes.
    return static_cast<double>(cached) * static_cast<double>(page) / 1024;
}

}  // namespace bench

#include "platform/os/running_image.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

namespace os {

namespace {

// How long a start waits for a network folder that does not answer while it reads its own pages
// before it gives up: drops of a few seconds pass unnoticed.
constexpr int kImageWaitMilliseconds = 10000;
constexpr int kImagePauseMilliseconds = 100;
// The pages are read in pieces of this size by this many threads.
constexpr size_t kPieceBytes = size_t(1) << 20;
constexpr int kReaders = 4;

// What the bus error handler uses: plain memory of the process, never a page of the file.
int heldFile = -1;
char* busLine = nullptr;
size_t busLineLength = 0;

// The running file is opened before the process runs any more of its code than it must (first
// among the initialisers of the program file): on a
// share whose client drops a file's pages from memory at each open, a later open would drop
// every page read until then, and they would be read again.
[[gnu::constructor(101)]] void holdRunningFile() {
    heldFile = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
}

void onBusError(int) {
    if (busLine != nullptr) {
        const ssize_t written = ::write(STDERR_FILENO, busLine, busLineLength);
        (void)written;
    }
    ::_exit(kExitFolderDropped);
}

struct Range {
    uintptr_t start = 0;
    size_t length = 0;
};

// The mappings of the file that `status` describes, as /proc/self/maps lists them
// ("start-end perms offset major:minor inode path").
std::vector<Range> mappingsOf(const struct stat& status) {
    std::vector<Range> ranges;
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return ranges;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QList<QByteArray> addresses = fields.at(0).split('-');
        const QList<QByteArray> device = fields.at(3).split(':');
        if (addresses.size() != 2 || device.size() != 2)
            continue;
        bool ok[5] = {};
        const uintptr_t start = addresses.at(0).toULongLong(&ok[0], 16);
        const uintptr_t end = addresses.at(1).toULongLong(&ok[1], 16);
        const unsigned major = device.at(0).toUInt(&ok[2], 16);
        const unsigned minor = device.at(1).toUInt(&ok[3], 16);
        const qulonglong inode = fields.at(4).toULongLong(&ok[4]);
        if (!(ok[0] && ok[1] && ok[2] && ok[3] && ok[4]) || end <= start)
            continue;
        if (major == ::major(status.st_dev) && minor == ::minor(status.st_dev) &&
            inode == status.st_ino)
            ranges.push_back({start, size_t(end - start)});
    }
    return ranges;
}

// Reads the pages of the range into memory: 0, EINVAL where the system does not offer it, or
// the error of a read that failed.
int populate(const Range& range) {
    if (::madvise(reinterpret_cast<void*>(range.start), range.length, MADV_POPULATE_READ) == 0)
        return 0;
    // A page that could not be read is told as the fault it would have been.
    return errno == EFAULT ? EIO : errno;
}

// Reads the ranges into memory, in pieces on a few threads at once: a share answers several
// reads at a time, and the start waits for the slowest. 0, or an error of populate.
int populateAll(const std::vector<Range>& ranges) {
    std::vector<Range> pieces;
    for (const Range& range : ranges) {
        for (size_t offset = 0; offset < range.length; offset += kPieceBytes)
            pieces.push_back({range.start + offset, std::min(kPieceBytes, range.length - offset)});
    }
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    const auto work = [&pieces, &next, &failed] {
        for (size_t i = next++; i < pieces.size() && failed.load() == 0; i = next++) {
            int none = 0;
            if (const int error = populate(pieces[i]))
                failed.compare_exchange_strong(none, error);
        }
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < kReaders; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the threads there are do the work
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return failed.load();
}

// The pages of the handler itself come first: a SIGBUS that it caught while they were not in
// memory would end the process before it says anything.
void populateHandler() {
    const long page = ::sysconf(_SC_PAGESIZE);
    const uintptr_t start = reinterpret_cast<uintptr_t>(&onBusError) & ~uintptr_t(page - 1);
    populate({start, size_t(2 * page)});
}

void watchBusErrors(const QString& running) {
    if (busLine == nullptr) {
        const QByteArray line =
            QFile::encodeName(QFileInfo(running).fileName()) +
            ": the network folder that holds the program does not answer (" +
            QFile::encodeName(QDir::toNativeSeparators(QFileInfo(running).absolutePath())) +
            "); the start ends. Start it again once the folder answers.\n";
        busLine = static_cast<char*>(std::malloc(size_t(line.size())));
        if (busLine != nullptr) {
            std::memcpy(busLine, line.constData(), size_t(line.size()));
            busLineLength = size_t(line.size());
        }
    }
    populateHandler();
    struct sigaction action {};
    action.sa_handler = &onBusError;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

void waitBeforeTryingAgain() {
    const timespec wait{0, long(kImagePauseMilliseconds) * 1000000};
    ::nanosleep(&wait, nullptr);
}

}  // namespace

int KeepRunningImage(const QString& running) {
    if (heldFile < 0) {
        heldFile = ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
        if (heldFile < 0)
            return errno;
    }
    watchBusErrors(running);
    struct stat status {};
    if (::fstat(heldFile, &status) != 0)
        return errno;
    const std::vector<Range> ranges = mappingsOf(status);
    for (int waited = 0;; waited += kImagePauseMilliseconds) {
        const int error = populateAll(ranges);
        // Where the system can't do it, the watch alone tells a drop.
        if (error == 0 || error == EINVAL)
            return 0;
        if (waited >= kImageWaitMilliseconds)
            return error;
        waitBeforeTryingAgain();
    }
}

int runningImageDescriptor() {
    return heldFile;
}

void EndBusErrorWatch() {
    ::signal(SIGBUS, SIG_DFL);
}

}  // namespace os

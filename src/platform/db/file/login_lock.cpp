#include "platform/db/file/login_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace db {

namespace {

// The notes of a slot's last login in the file's own bytes.
constexpr char kTestableNote = 'T';
constexpr char kUntestableNote = 'U';
// More slots held than any practice has workstations: the locks are not the program's.
constexpr qsizetype kMostSlotsHeld = 1 << 16;
// How often and how long apart a login asks for its lock while a check holds the slot.
constexpr int kTakeAttempts = 20;
constexpr std::chrono::milliseconds kTakePause{5};

int lockCall(int fd, int command, struct flock& lock) {
    int rc = 0;
    do {
        rc = ::fcntl(fd, command, &lock);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

struct flock slotLock(short type, qint64 slot) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = LoginLock::kLoginRegion + slot;
    lock.l_len = 1;
    return lock;
}

// The slots this process holds, by the file they lie in, so that a check of this process
// does not take its own login for another's.
struct HeldHere {
    dev_t device;
    ino_t inode;
    qint64 slot;
    int fd;
};
// Never destroyed: a login held by a static object is released when the process ends, after
// the other statics have gone.
std::mutex heldHereMutex;
std::vector<HeldHere>& heldHere() {
    static auto* held = new std::vector<HeldHere>;
    return *held;
}

}  // namespace

QString LoginLock::fileOf(const QString& databasePath) {
    return databasePath + QStringLiteral("-logins");
}

LoginLock::~LoginLock() {
    release();
}

bool LoginLock::take(const QString& databasePath, qint64 slot, bool reachesOthers) {
    release();
    // Whoever may write the database may log in to it: the file gets its permissions.
    struct stat database = {};
    const mode_t mode = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0
                            ? (database.st_mode & 0666)
                            : 0644;
    const int fd = ::open(QFile::encodeName(fileOf(databasePath)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    // Only a check that tells whether the slot is held takes it, for a moment: the lock is asked
    // for again while one is under way.
    bool locked = false;
    for (int attempt = 0; !locked && attempt < kTakeAttempts; ++attempt) {
        struct flock lock = slotLock(F_RDLCK, slot);
        locked = lockCall(fd, F_OFD_SETLK, lock) == 0;
        if (!locked && errno != EAGAIN && errno != EACCES)
            break;
        if (!locked)
            std::this_thread::sleep_for(kTakePause);
    }
    const bool testable = locked && reachesOthers;
    // The note comes after the lock: whoever reads "testable" finds the lock held while this
    // program runs.
    const char note = testable ? kTestableNote : kUntestableNote;
    const bool noted = ::pwrite(fd, &note, 1, slot) == 1;
    if (!locked) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    struct stat file = {};
    if (::fstat(fd, &file) == 0) {
        const std::lock_guard guard(heldHereMutex);
        heldHere().push_back({file.st_dev, file.st_ino, slot, fd});
    }
    return testable && noted;
}

void LoginLock::release() {
    if (fd_ < 0)
        return;
    {
        const std::lock_guard guard(heldHereMutex);
        std::erase_if(heldHere(), [this](const HeldHere& held) { return held.fd == fd_; });
    }
    // Closing the open file description ends its lock.
    ::close(fd_);
    fd_ = -1;
}

LoginSigns::LoginSigns(const QString& databasePath, bool testable) {
    // Open for writing: a slot is tested as a write lock would be taken. No file: no program
    // has logged in since it went, and none holds a lock.
    fd_ =
        ::open(QFile::encodeName(LoginLock::fileOf(databasePath)).constData(), O_RDWR | O_CLOEXEC);
    testable_ = testable && (fd_ >= 0 || errno == ENOENT);
}

LoginSigns::~LoginSigns() {
    if (fd_ >= 0)
        ::close(fd_);
}

QList<qint64> LoginSigns::held() {
    QList<qint64> found;
    if (!testable_ || fd_ < 0)
        return found;
    if (!scan(0, -1, found)) {
        testable_ = false;
        return {};
    }
    std::sort(found.begin(), found.end());
    QList<qint64> stillHeld;
    for (const qint64 slot : found) {
        const Held held = heldNow(slot);
        if (held == Held::Untestable) {
            testable_ = false;
            return {};
        }
        if (held == Held::Yes)
            stillHeld << slot;
    }
    found = stillHeld;
    struct stat file = {};
    if (!found.isEmpty() && ::fstat(fd_, &file) == 0) {
        const std::lock_guard guard(heldHereMutex);
        for (const HeldHere& own : heldHere()) {
            if (own.device == file.st_dev && own.inode == file.st_ino)
                found.removeAll(own.slot);
        }
    }
    return found;
}

LoginSigns::Sign LoginSigns::of(qint64 slot) {
    if (!testable_)
        return Sign::Unknown;
    if (fd_ < 0)
        return Sign::Unknown;  // no file: no login has noted a lock in it
    switch (heldNow(slot)) {
        case Held::Yes:
            return Sign::Works;
        case Held::No:
            return noted(slot) ? Sign::Ended : Sign::Unknown;
        case Held::Untestable:
            break;
    }
    testable_ = false;
    return Sign::Unknown;
}

LoginSigns::Held LoginSigns::heldNow(qint64 slot) {
    struct flock lock = slotLock(F_WRLCK, slot);
    if (lockCall(fd_, F_OFD_GETLK, lock) != 0)
        return Held::Untestable;
    if (lock.l_type == F_UNLCK)
        return Held::No;
    // A lock that a file system names may be one it no longer holds (one that it answers from a
    // list of its own, which an open file description closed without an unlock left behind): the
    // slot is taken for a moment to tell, as it would be taken for writing. A login that asks for
    // it meanwhile is answered busy and asks again.
    lock = slotLock(F_WRLCK, slot);
    if (lockCall(fd_, F_OFD_SETLK, lock) == 0) {
        lock = slotLock(F_UNLCK, slot);
        lockCall(fd_, F_OFD_SETLK, lock);
        return Held::No;
    }
    return errno == EAGAIN || errno == EACCES ? Held::Yes : Held::Untestable;
}

bool LoginSigns::scan(qint64 from, qint64 to, QList<qint64>& found) {
    // The file system names one lock in the way of each request: the request is split around
    // it until none is left.
    std::vector<std::pair<qint64, qint64>> ranges{{from, to}};
    while (!ranges.empty()) {
        const auto [first, end] = ranges.back();
        ranges.pop_back();
        if (end >= 0 && first >= end)
            continue;
        struct flock lock = slotLock(F_WRLCK, first);
        lock.l_len = end < 0 ? 0 : end - first;
        if (lockCall(fd_, F_OFD_GETLK, lock) != 0)
            return false;
        if (lock.l_type == F_UNLCK)
            continue;
        // A lock over more than one slot is no program's login: the slots can't be told apart.
        if (lock.l_len != 1 || found.size() >= kMostSlotsHeld)
            return false;
        const qint64 slot = lock.l_start - LoginLock::kLoginRegion;
        found << slot;
        ranges.emplace_back(first, slot);
        ranges.emplace_back(slot + 1, end);
    }
    return true;
}

bool LoginSigns::noted(qint64 slot) {
    char note = 0;
    return fd_ >= 0 && ::pread(fd_, &note, 1, slot) == 1 && note == kTestableNote;
}

}  // namespace db

#include "platform/db/file/login_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace db {

namespace {

// The previous version's notes of a slot's last login, at the slot's byte.
constexpr char kTestableNote = 'T';
constexpr char kUntestableNote = 'U';
// A login's note: these two bytes, 'T' or 'U', a zero, the login's moment in whole seconds of
// the row's dates (64 bits, little-endian), four zeros.
constexpr char kNoteMark[] = {'V', '1'};
// More slots held than any practice has workstations: the locks are not the program's.
constexpr qsizetype kMostSlotsHeld = 1 << 16;
// How often and how long apart a login asks for its lock while a check holds the slot.
constexpr int kTakeAttempts = 20;
constexpr std::chrono::milliseconds kTakePause{5};
// How often and how long apart a login opens the file where an open fails (a share that
// failed one call).
constexpr int kOpenAttempts = 3;
constexpr std::chrono::milliseconds kOpenPause{50};
// The slots that have bytes of their copies.
constexpr qint64 kMostSlots = LoginLock::kCopyRegion / LoginLock::kCopiesPerSlot;
// The byte asked whether the file system takes locks at all, which no login uses.
constexpr qint64 kProbeByte = LoginLock::kCopyRegion - 1;

int lockCall(int fd, int command, struct flock& lock) {
    int rc = 0;
    do {
        rc = ::fcntl(fd, command, &lock);
    } while (rc == -1 && errno == EINTR);
    return rc;
}

struct flock byteLock(short type, qint64 offset, qint64 length = 1) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    return lock;
}

qint64 slotByte(qint64 slot) {
    return LoginLock::kLoginRegion + slot;
}

qint64 copyByte(qint64 slot, qint64 copy) {
    return LoginLock::kCopyRegion + slot * LoginLock::kCopiesPerSlot + copy;
}

bool refusesLocks(int error) {
    return error == ENOLCK || error == EOPNOTSUPP || error == EINVAL || error == ENOSYS;
}

// Takes the lock of `type` on the byte at `offset`, asking again while a check holds it for a
// moment (only a check that tells whether the byte is held takes it).
bool lockWaiting(int fd, short type, qint64 offset) {
    for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
        struct flock lock = byteLock(type, offset);
        if (lockCall(fd, F_OFD_SETLK, lock) == 0)
            return true;
        if (errno != EAGAIN && errno != EACCES)
            return false;
        std::this_thread::sleep_for(kTakePause);
    }
    return false;
}

qint64 noteSeconds(vb::OleDate login) {
    return std::llround(login * 86400.0);
}

// The slots this process holds, by the file they lie in, so that a check of this process
// does not take its own login for another's.
struct HeldHere {
    const LoginLock* owner;
    dev_t device;
    ino_t inode;
    qint64 slot;
    qint64 copy;
};
// Never destroyed: a login held by a static object is released when the process ends, after
// the other statics have gone.
std::mutex heldHereMutex;
std::vector<HeldHere>& heldHere() {
    static auto* held = new std::vector<HeldHere>;
    return *held;
}

void noteHeldHere(const HeldHere& held) {
    const std::lock_guard guard(heldHereMutex);
    std::erase_if(heldHere(), [&held](const HeldHere& h) { return h.owner == held.owner; });
    heldHere().push_back(held);
}

void forgetHeldHere(const LoginLock* owner) {
    const std::lock_guard guard(heldHereMutex);
    std::erase_if(heldHere(), [owner](const HeldHere& h) { return h.owner == owner; });
}

// The copy byte by which this process holds `slot` of the file `fd` is open on: -1 where it
// holds it without one, -2 where it does not hold it.
constexpr qint64 kNotHeldHere = -2;
qint64 copyHeldHere(int fd, qint64 slot) {
    struct stat file = {};
    if (fd < 0 || ::fstat(fd, &file) != 0)
        return kNotHeldHere;
    const std::lock_guard guard(heldHereMutex);
    for (const HeldHere& own : heldHere()) {
        if (own.device == file.st_dev && own.inode == file.st_ino && own.slot == slot)
            return own.copy;
    }
    return kNotHeldHere;
}

// Opens the file beside the database, made where it is not there with the database's
// permissions (whoever may write the database may log in to it). An open that fails is tried
// again; -1 where none succeeded.
int openLogins(const QString& databasePath) {
    struct stat database = {};
    const mode_t mode = ::stat(QFile::encodeName(databasePath).constData(), &database) == 0
                            ? (database.st_mode & 0666)
                            : 0644;
    const QByteArray file = QFile::encodeName(LoginLock::fileOf(databasePath));
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(kOpenPause);
        const int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd >= 0) {
            ::fchmod(fd, mode);
            return fd;
        }
    }
    return -1;
}

}  // namespace

QString LoginLock::fileOf(const QString& databasePath) {
    return databasePath + QStringLiteral("-logins");
}

LoginLock::~LoginLock() {
    release();
}

bool LoginLock::take(const QString& databasePath, qint64 slot, vb::OleDate login,
                     bool reachesOthers) {
    release();
    path_ = databasePath;
    slot_ = slot;
    login_ = login;
    reachesOthers_ = reachesOthers;
    return keep();
}

bool LoginLock::keep() {
    if (path_.isEmpty() || slot_ < 0)
        return false;
    bool locked = false;
    if (fd_ >= 0) {
        // The descriptor is asked again for the locks where it is still open on the file that
        // the name gives: a file server that lost them (its connection to this computer was
        // made anew) grants them again, or another took them meanwhile. A descriptor closed
        // under the program (its number may now be another file's) is let go without a close;
        // one that died, or whose file is no longer the one named, is closed.
        struct stat open = {};
        struct stat named = {};
        const bool answers = ::fstat(fd_, &open) == 0;
        if (answers ? open.st_dev != device_ || open.st_ino != inode_ : errno == EBADF) {
            forget();
        } else if (!answers || ::stat(QFile::encodeName(fileOf(path_)).constData(), &named) != 0 ||
                   named.st_dev != device_ || named.st_ino != inode_ || !lockOn(fd_)) {
            ::close(fd_);
            forget();
        } else {
            locked = true;
        }
    }
    int unlocked = -1;
    if (!locked) {
        const int fd = openLogins(path_);
        if (fd >= 0 && lockOn(fd)) {
            struct stat file = {};
            ::fstat(fd, &file);
            fd_ = fd;
            device_ = file.st_dev;
            inode_ = file.st_ino;
            locked = true;
        } else {
            unlocked = fd;
        }
    }
    if (locked)
        noteHeldHere({this, device_, inode_, slot_, copy_});
    // The note comes after the lock: whoever reads "testable" finds the lock held while this
    // program runs. Written where what it says changed, or where it could not be written before.
    const bool testable = locked && reachesOthers_;
    const Note wanted = testable ? Note::Testable : Note::Untestable;
    if (noted_ != wanted) {
        const int fd = locked ? fd_ : unlocked;
        noted_ = fd >= 0 && note(fd, testable) ? wanted : Note::None;
    }
    if (unlocked >= 0)
        ::close(unlocked);
    return testable && noted_ == Note::Testable;
}

bool LoginLock::lockOn(int fd) {
    if (!lockWaiting(fd, F_RDLCK, slotByte(slot_)))
        return false;
    if (slot_ >= kMostSlots) {
        copy_ = -1;
        return true;
    }
    // The byte held before, where it is still this program's; else the first free one.
    if (copy_ >= 0 && lockWaiting(fd, F_WRLCK, copyByte(slot_, copy_)))
        return true;
    copy_ = -1;
    for (qint64 copy = 0; copy < kCopiesPerSlot; ++copy) {
        struct flock lock = byteLock(F_WRLCK, copyByte(slot_, copy));
        if (lockCall(fd, F_OFD_SETLK, lock) == 0) {
            copy_ = copy;
            break;
        }
        if (errno != EAGAIN && errno != EACCES)
            break;
    }
    return true;
}

bool LoginLock::note(int fd, bool testable) {
    std::array<char, kNoteSize> record{};
    record[0] = kNoteMark[0];
    record[1] = kNoteMark[1];
    record[2] = testable ? kTestableNote : kUntestableNote;
    qToLittleEndian<qint64>(noteSeconds(login_), record.data() + 4);
    if (::pwrite(fd, record.data(), record.size(), kNoteRegion + slot_ * kNoteSize) !=
        static_cast<ssize_t>(record.size()))
        return false;
    // The previous version's note says the same where it has room.
    if (slot_ < kNoteRegion) {
        const char previous = record[2];
        if (::pwrite(fd, &previous, 1, slot_) != 1)
            return false;
    }
    return true;
}

void LoginLock::forget() {
    forgetHeldHere(this);
    fd_ = -1;
}

void LoginLock::release() {
    if (fd_ >= 0) {
        // Closing the open file description ends its locks; a descriptor closed under the
        // program (its number may be another file's now) is only let go.
        struct stat open = {};
        if (::fstat(fd_, &open) == 0 && open.st_dev == device_ && open.st_ino == inode_)
            ::close(fd_);
        forget();
    }
    path_.clear();
    slot_ = -1;
    copy_ = -1;
    noted_ = Note::None;
}

bool locksRefusedBeside(const QString& databasePath) {
    const int fd = ::open(QFile::encodeName(LoginLock::fileOf(databasePath)).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct flock lock = byteLock(F_WRLCK, kProbeByte);
    const bool refused = lockCall(fd, F_OFD_GETLK, lock) != 0 && refusesLocks(errno);
    ::close(fd);
    return refused;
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
    if (!scan(slotByte(0), -1, found)) {
        testable_ = false;
        return {};
    }
    std::sort(found.begin(), found.end());
    QList<qint64> stillHeld;
    for (const qint64 offset : found) {
        const qint64 slot = offset - slotByte(0);
        switch (heldNow(offset)) {
            case Held::Untestable:
                testable_ = false;
                return {};
            case Held::Yes: {
                // This process's own slot counts where another copy holds it too.
                const qint64 copy = copyHeldHere(fd_, slot);
                if (copy == kNotHeldHere || (copy >= 0 && otherCopyHolds(slot, copy) == Held::Yes))
                    stillHeld << slot;
                break;
            }
            case Held::No:
                break;
        }
    }
    return stillHeld;
}

LoginSigns::Sign LoginSigns::of(qint64 slot, vb::OleDate login) {
    // This process's own slot: held by another copy where one holds a byte of the copies. That
    // is seen on this computer whatever the file system passes on.
    if (const qint64 copy = copyHeldHere(fd_, slot); copy != kNotHeldHere)
        return copy >= 0 && otherCopyHolds(slot, copy) == Held::Yes ? Sign::Works : Sign::Own;
    if (!testable_ || fd_ < 0)
        return Sign::Unknown;  // no file: no login has noted a lock in it
    switch (heldNow(slotByte(slot))) {
        case Held::Yes:
            return Sign::Works;
        case Held::No:
            return noted(slot, login) ? Sign::Ended : Sign::Unknown;
        case Held::Untestable:
            break;
    }
    testable_ = false;
    return Sign::Unknown;
}

LoginSigns::Held LoginSigns::heldNow(qint64 offset) {
    struct flock lock = byteLock(F_WRLCK, offset);
    if (lockCall(fd_, F_OFD_GETLK, lock) != 0)
        return Held::Untestable;
    if (lock.l_type == F_UNLCK)
        return Held::No;
    // A lock that a file system names may be one it no longer holds (one that it answers from a
    // list of its own, which an open file description closed without an unlock left behind): the
    // byte is taken for a moment to tell, as it would be taken for writing. A login that asks for
    // it meanwhile is answered busy and asks again.
    lock = byteLock(F_WRLCK, offset);
    if (lockCall(fd_, F_OFD_SETLK, lock) == 0) {
        lock = byteLock(F_UNLCK, offset);
        lockCall(fd_, F_OFD_SETLK, lock);
        return Held::No;
    }
    return errno == EAGAIN || errno == EACCES ? Held::Yes : Held::Untestable;
}

LoginSigns::Held LoginSigns::otherCopyHolds(qint64 slot, qint64 ownCopy) {
    QList<qint64> found;
    if (fd_ < 0 || !scan(copyByte(slot, 0), copyByte(slot, LoginLock::kCopiesPerSlot), found))
        return Held::Untestable;
    for (const qint64 offset : found) {
        if (offset == copyByte(slot, ownCopy))
            continue;
        const Held held = heldNow(offset);
        if (held != Held::No)
            return held;
    }
    return Held::No;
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
        struct flock lock = byteLock(F_WRLCK, first, end < 0 ? 0 : end - first);
        if (lockCall(fd_, F_OFD_GETLK, lock) != 0)
            return false;
        if (lock.l_type == F_UNLCK)
            continue;
        // A lock over more than one byte is no program's login: the logins can't be told apart.
        if (lock.l_len != 1 || found.size() >= kMostSlotsHeld)
            return false;
        found << lock.l_start;
        ranges.emplace_back(first, lock.l_start);
        ranges.emplace_back(lock.l_start + 1, end);
    }
    return true;
}

bool LoginSigns::noted(qint64 slot, vb::OleDate login) {
    std::array<char, LoginLock::kNoteSize> record{};
    if (fd_ < 0 || login <= 0 || slot < 0 ||
        ::pread(fd_, record.data(), record.size(),
                LoginLock::kNoteRegion + slot * LoginLock::kNoteSize) !=
            static_cast<ssize_t>(record.size()))
        return false;
    return record[0] == kNoteMark[0] && record[1] == kNoteMark[1] && record[2] == kTestableNote &&
           qFromLittleEndian<qint64>(record.data() + 4) == noteSeconds(login);
}

}  // namespace db

#include "platform/db/write_turn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace db {

namespace {

// How often a wait looks whether it was interrupted.
constexpr std::chrono::milliseconds kInterruptCheck{50};

// Locks or unlocks the turn's byte. The lock belongs to the open file description, so
// that the connections of one process queue among themselves as well and closing one
// connection's file leaves the others' locks alone.
bool lockTurn(int fd, int command, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    int rc = 0;
    do {
        rc = fcntl(fd, command, &lock);
    } while (rc == -1 && errno == EINTR);
    return rc == 0;
}

}  // namespace

// The file beside the database and one wait for its lock. A wait that ran out of time
// leaves its thread queued with the file; when the turn comes it is passed on at once.
struct WriteTurn::LockFile {
    enum class State { Idle, Waiting, Granted, Failed };

    explicit LockFile(const QString& databasePath) {
        struct stat database = {};
        const QByteArray native = QFile::encodeName(databasePath);
        // Whoever may write the database may take the turn: the file gets its permissions.
        const mode_t mode =
            ::stat(native.constData(), &database) == 0 ? (database.st_mode & 0666) : 0644;
        fd = ::open(QFile::encodeName(fileOf(databasePath)).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC, mode);
        if (fd >= 0)
            ::fchmod(fd, mode);
    }
    ~LockFile() {
        if (fd >= 0)
            ::close(fd);
    }

    int fd = -1;
    std::mutex mutex;
    std::condition_variable changed;
    State state = State::Idle;
    bool abandoned = false;
};

WriteTurn::WriteTurn(const QString& databasePath) : path_(databasePath) {}

QString WriteTurn::fileOf(const QString& databasePath) {
    return databasePath + QStringLiteral("-turn");
}

WriteTurn::~WriteTurn() {
    release();
}

bool WriteTurn::take(int milliseconds, const std::atomic<bool>& interrupted) {
    if (held_)
        return true;
    if (!file_)
        file_ = std::make_shared<LockFile>(path_);
    if (file_->fd < 0)
        return false;
    if (lockTurn(file_->fd, F_OFD_SETLK, F_WRLCK)) {
        held_ = true;
        return true;
    }
    if ((errno != EAGAIN && errno != EACCES) || milliseconds <= 0)
        return false;

    // The lock request that waits in the file system's queue blocks until granted; it runs
    // on a thread of its own so that this one can give up after its time.
    std::shared_ptr<LockFile> file = file_;
    std::unique_lock guard(file->mutex);
    file->state = LockFile::State::Waiting;
    std::thread([file] {
        const bool granted = lockTurn(file->fd, F_OFD_SETLKW, F_WRLCK);
        const std::lock_guard waiting(file->mutex);
        if (file->abandoned) {
            if (granted)
                lockTurn(file->fd, F_OFD_SETLK, F_UNLCK);
            return;
        }
        file->state = granted ? LockFile::State::Granted : LockFile::State::Failed;
        file->changed.notify_all();
    }).detach();

    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (file->state == LockFile::State::Waiting) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || interrupted.load()) {
            // The queued request stays with the file; the next wait opens the file anew.
            file->abandoned = true;
            file_.reset();
            return false;
        }
        file->changed.wait_for(
            guard, std::min<std::chrono::steady_clock::duration>(kInterruptCheck, deadline - now));
    }
    held_ = file->state == LockFile::State::Granted;
    file->state = LockFile::State::Idle;
    return held_;
}

void WriteTurn::release() {
    if (!held_)
        return;
    held_ = false;
    lockTurn(file_->fd, F_OFD_SETLK, F_UNLCK);
}

}  // namespace db

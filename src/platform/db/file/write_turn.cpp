#include "platform/db/file/write_turn.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/db/file/backup_marker.h"
#include "platform/db/file/change_record.h"
#include "platform/db/file/system_file.h"

namespace db {

namespace {

using TurnClock = std::chrono::steady_clock;

// How often a wait looks whether it was interrupted.
constexpr std::chrono::milliseconds kInterruptCheck{50};
// How long a writer waits for the turn while it is not handed on: at least this, or this
// many of the longest turn held in this process where that is longer, but never more than
// the longest part: one long turn (a large deletion, a wait for a backup) must not make
// every later wait behind a dead holder long.
constexpr std::chrono::milliseconds kShortestPart{1000};
constexpr std::chrono::milliseconds kLongestPart{2000};
constexpr int kTurnsInPart = 4;
// After a wait for a turn that was not handed on, how long this process takes the turn
// only when it is free.
constexpr std::chrono::seconds kOnlyWhenFree{30};
// A request given up is signalled this often until its wait ends, at most this long.
constexpr std::chrono::milliseconds kWithdrawRepeat{5};
constexpr std::chrono::milliseconds kWithdrawLimit{500};

// Locks or unlocks the turn's byte without waiting. The lock belongs to the open file
// description, so that the connections of one process queue among themselves as well and
// closing one connection's file leaves the others' locks alone.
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

// Asks for the turn's byte and waits in the file system's queue once: false when the wait
// ended without it (errno says why; EINTR when a signal ended it).
bool queueForTurn(int fd) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    return fcntl(fd, F_OFD_SETLKW, &lock) == 0;
}

void endWait(int) {}

// The signal that ends a thread's wait in the lock queue. It is ignored by default, so that
// one that comes after its wait has ended does nothing, and its handler is installed
// without SA_RESTART, so that the wait returns instead of being taken up again.
int withdrawSignal() {
    static const int number = [] {
        struct sigaction action = {};
        action.sa_handler = endWait;
        sigemptyset(&action.sa_mask);
        sigaction(SIGURG, &action, nullptr);
        return SIGURG;
    }();
    return number;
}

// What this process has seen of the turn of each database file.
struct TurnSeen {
    TurnClock::duration longest{};              // the longest turn held
    TurnClock::time_point onlyWhenFreeUntil{};  // after a wait that ran out
};

std::mutex seenMutex;

TurnSeen& seenOf(const QString& databasePath) {
    static std::map<QString, TurnSeen> seen;
    return seen[databasePath];
}

TurnClock::duration partOfWait(const QString& databasePath) {
    const std::lock_guard lock(seenMutex);
    return std::clamp<TurnClock::duration>(kTurnsInPart * seenOf(databasePath).longest,
                                           kShortestPart, kLongestPart);
}

bool onlyWhenFree(const QString& databasePath) {
    const std::lock_guard lock(seenMutex);
    return TurnClock::now() < seenOf(databasePath).onlyWhenFreeUntil;
}

}  // namespace

// The file beside the database. It stays open while the WriteTurn lives (or until a release
// fails), or, when a request could not be withdrawn, until that request's thread has passed
// the turn on.
struct WriteTurn::LockFile {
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
};

// A request for the turn in the file system's queue. It waits on a thread of its own, so
// that the writer can give up after its time; then the request is withdrawn: a signal ends
// the thread's wait, and the thread is joined. Only a file system that keeps the request
// in spite of the signal leaves the thread waiting, and it passes the turn on when it comes.
class WriteTurn::QueuedRequest {
  public:
    enum class Outcome { Waiting, Granted, Refused };

    explicit QueuedRequest(std::shared_ptr<LockFile> file) : shared_(std::make_shared<Shared>()) {
        shared_->file = std::move(file);
        withdrawSignal();
        thread_ = std::thread(&QueuedRequest::wait, shared_);
    }
    ~QueuedRequest() {
        if (thread_.joinable())
            withdraw();
    }
    QueuedRequest(const QueuedRequest&) = delete;
    QueuedRequest& operator=(const QueuedRequest&) = delete;

    // Waits until the request is answered, `until` has come or `interrupted` is set.
    Outcome await(TurnClock::time_point until, const std::atomic<bool>& interrupted) {
        std::unique_lock guard(shared_->mutex);
        while (shared_->outcome == Outcome::Waiting) {
            const auto now = TurnClock::now();
            if (now >= until || interrupted.load())
                break;
            shared_->changed.wait_for(guard,
                                      std::min<TurnClock::duration>(kInterruptCheck, until - now));
        }
        return shared_->outcome;
    }

    // Ends the request; Granted when the turn came first. Waiting when the file system kept
    // the request: its thread is left to pass the turn on.
    Outcome withdraw() {
        shared_->withdrawn.store(true);
        std::unique_lock guard(shared_->mutex);
        const auto giveUp = TurnClock::now() + kWithdrawLimit;
        // Sent again until the wait ends: one that comes just before the thread asks again
        // ends nothing.
        while (shared_->outcome == Outcome::Waiting && TurnClock::now() < giveUp) {
            pthread_kill(thread_.native_handle(), withdrawSignal());
            shared_->changed.wait_for(guard, kWithdrawRepeat);
        }
        const Outcome outcome = shared_->outcome;
        if (outcome == Outcome::Waiting) {
            shared_->abandoned = true;
            guard.unlock();
            thread_.detach();
        } else {
            guard.unlock();
            thread_.join();
        }
        return outcome;
    }

  private:
    struct Shared {
        std::shared_ptr<LockFile> file;
        std::atomic<bool> withdrawn{false};
        std::mutex mutex;
        std::condition_variable changed;
        Outcome outcome = Outcome::Waiting;
        bool abandoned = false;
    };

    static void wait(const std::shared_ptr<Shared>& shared) {
        sigset_t withdrawing;
        sigemptyset(&withdrawing);
        sigaddset(&withdrawing, withdrawSignal());
        pthread_sigmask(SIG_UNBLOCK, &withdrawing, nullptr);
        bool granted = false;
        for (;;) {
            granted = queueForTurn(shared->file->fd);
            if (granted || errno != EINTR || shared->withdrawn.load())
                break;
        }
        const std::lock_guard guard(shared->mutex);
        if (shared->abandoned) {
            if (granted)
                lockTurn(shared->file->fd, F_OFD_SETLK, F_UNLCK);
            return;
        }
        shared->outcome = granted ? Outcome::Granted : Outcome::Refused;
        shared->changed.notify_all();
    }

    std::shared_ptr<Shared> shared_;
    std::thread thread_;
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
    // A file that could not be opened (the share was down) is opened again.
    if (!file_ || file_->fd < 0)
        file_ = std::make_shared<LockFile>(path_);
    if (file_->fd < 0)
        return false;
    if (lockTurn(file_->fd, F_OFD_SETLK, F_WRLCK)) {
        taken();
        return true;
    }
    if ((errno != EAGAIN && errno != EACCES) || milliseconds <= 0 || onlyWhenFree(path_))
        return false;

    const auto start = TurnClock::now();
    const auto given = start + std::chrono::milliseconds(milliseconds);
    const TurnClock::duration part = partOfWait(path_);
    std::optional<QueuedRequest> request;
    try {
        request.emplace(file_);
    } catch (const std::system_error&) {
        return false;  // no thread to wait on: SQLite's lock alone
    }
    // Read while the request waits in the queue.
    std::optional<Mark> mark = commitMark();
    // At least half of the time is left for SQLite's lock when the turn is not handed on.
    const bool shortened = part > (given - start) / 2;
    auto until = start + std::min(part, (given - start) / 2);
    auto outcome = QueuedRequest::Outcome::Waiting;
    bool notHandedOn = false;
    for (;;) {
        outcome = request->await(until, interrupted);
        if (outcome != QueuedRequest::Outcome::Waiting || interrupted.load() || until >= given)
            break;
        // The queue moves as long as commits made in turn leave new marks; a backup holds
        // the file for longer than any turn, and the turn's holder waits for it.
        std::optional<Mark> now = commitMark();
        if (now == mark) {
            // Read again from the file now at the path: the one read may have been replaced.
            database_.reset();
            now = commitMark();
        }
        const bool handedOn = now && mark && *now != *mark;
        mark = now;
        if (!handedOn && !backupRunning(path_)) {
            notHandedOn = !shortened;
            break;
        }
        until = std::min(given, TurnClock::now() + part);
    }
    if (outcome == QueuedRequest::Outcome::Waiting) {
        outcome = request->withdraw();
        // The request kept its file; the next take opens the file anew.
        if (outcome == QueuedRequest::Outcome::Waiting)
            file_.reset();
    }
    if (outcome == QueuedRequest::Outcome::Granted) {
        taken();
        return true;
    }
    if (notHandedOn) {
        const std::lock_guard lock(seenMutex);
        seenOf(path_).onlyWhenFreeUntil = TurnClock::now() + kOnlyWhenFree;
    }
    return false;
}

std::optional<WriteTurn::Mark> WriteTurn::commitMark() {
    if (!database_ || !database_->isOpen())
        database_ = std::make_unique<SystemFile>(path_);
    Mark mark{};
    if (!database_->read(mark.data(), int(mark.size()), kMarkOffset))
        return std::nullopt;
    return mark;
}

void WriteTurn::taken() {
    held_ = true;
    heldSince_ = TurnClock::now();
    // The turn is handed on again: this process queues for it again.
    const std::lock_guard lock(seenMutex);
    seenOf(path_).onlyWhenFreeUntil = {};
}

void WriteTurn::release() {
    if (!held_)
        return;
    held_ = false;
    // A release the share did not take (it dropped as it was asked) leaves the lock with the
    // file's descriptor, and every other workstation waiting: the descriptor is closed, which
    // ends it, and the next take opens the file anew.
    if (!lockTurn(file_->fd, F_OFD_SETLK, F_UNLCK))
        file_.reset();
    const std::lock_guard lock(seenMutex);
    TurnSeen& seen = seenOf(path_);
    seen.longest = std::max<TurnClock::duration>(seen.longest, TurnClock::now() - heldSince_);
}

}  // namespace db

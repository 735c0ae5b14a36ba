#include "platform/db/parallel_read.h"

#include <sqlite3.h>

#include <atomic>
#include <exception>
#include <system_error>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/shared_read.h"

namespace db {

namespace {

std::atomic<quint64> secondPartsCount{0};

// True while the connection of `database` holds a read lock: an open read transaction, or
// the lock that a file opened for this connection alone keeps until it is closed. A handle
// replaced after a network drop is opened again here, as by the reads that follow.
bool holdsReadLock(const Database& database) {
    if (!database.isOpen())
        return false;
    Connection& connection = connectionOf(database);
    return sqlite3_txn_state(connection.usableHandle(), "main") >= SQLITE_TXN_READ ||
           connection.scalar(QStringLiteral("PRAGMA locking_mode"))
                   .text.compare(QLatin1String("exclusive"), Qt::CaseInsensitive) == 0;
}

// A second connection starts with nothing cached. On a slow file (a share) it pays only
// for the first run on a connection: the pages read then are kept by the first connection,
// which reads them again faster alone than a second one that has to fetch them all.
bool worthASecondConnection(const Database& database) {
    Connection& connection = connectionOf(database);
    int slow = 0;
    if (sqlite3_file_control(connection.handle(), "main", kSlowFileControl, &slow) != SQLITE_OK ||
        slow == 0)
        return true;
    return connection.firstParallelRead();
}

}  // namespace

ParallelRead::ParallelRead(const Database& database) : database_(database) {
    if (!database.isOpen() || holdsReadLock(database) || !worthASecondConnection(database))
        return;
    const QString path = database.name();
    try {
        thread_ = std::thread([this, path] { serve(path); });
    } catch (const std::system_error&) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return state_ != State::Opening; });
}

ParallelRead::~ParallelRead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Stopping;
    }
    changed_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

void ParallelRead::serve(const QString& path) {
    Database database;
    bool opened = true;
    try {
        database.open(path);
        connectionOf(database).setTimeout(0);
    } catch (...) {
        opened = false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    open_ = opened;
    state_ = State::Idle;
    changed_.notify_all();
    while (opened) {
        changed_.wait(lock, [this] { return state_ != State::Idle; });
        if (state_ == State::Stopping)
            break;
        const std::function<void(Database&)>& task = *task_;
        lock.unlock();
        bool ended = true;
        try {
            const SharedRead reads(database);
            task(database);
        } catch (...) {
            ended = false;
        }
        lock.lock();
        taskEnded_ = ended;
        state_ = State::Idle;
        changed_.notify_all();
    }
    lock.unlock();
    // The connection closes on the thread that opened it.
}

bool ParallelRead::run(const std::function<void(Database&)>& second,
                       const std::function<void()>& first) {
    if (!open_ || !holdsReadLock(database_)) {
        first();
        return false;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        task_ = &second;
        state_ = State::Working;
    }
    changed_.notify_all();
    std::exception_ptr error;
    try {
        first();
    } catch (...) {
        error = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return state_ == State::Idle; });
    task_ = nullptr;
    if (error)
        std::rethrow_exception(error);
    if (taskEnded_)
        secondPartsCount.fetch_add(1, std::memory_order_relaxed);
    return taskEnded_;
}

quint64 ParallelRead::secondPartsRead() {
    return secondPartsCount.load(std::memory_order_relaxed);
}

}  // namespace db

#pragma once

#include <QString>
#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace db {

class Database;

// A second connection to a database's file, on a thread of its own, that reads part of a
// run of reads while the database's own connection reads the rest, in the same look at
// the file: the second takes its read lock while the first holds its own (a shared read
// that has read, see SharedRead), and while that is held no workstation can save. The
// two are read at the same time on two processor cores.
//
// Neither waits for the other's locks: the second connection is opened before the first
// holds a lock, and it does not wait for its own lock. A workstation about to save holds
// off new read locks until the ones held are given up, the first's among them: an open or
// a read on the second connection that waited for it would wait for the first to end, and
// so for itself. The second gives up at once instead, and the caller reads its part on
// the first connection.
class ParallelRead {
  public:
    // Opens the second connection to the file of `database` and waits until it is open.
    // Nothing is opened while `database` holds a read lock itself, nor on a slow file (a
    // share) after the first time on the connection of `database`: there its own
    // connection, which keeps the pages it read, reads faster alone.
    explicit ParallelRead(const Database& database);
    // Closes the second connection (after the read under way has ended).
    ~ParallelRead();
    ParallelRead(const ParallelRead&) = delete;
    ParallelRead& operator=(const ParallelRead&) = delete;

    bool isOpen() const { return open_; }

    // Runs `second` with the second connection on its thread and `first` on this thread at
    // once, and returns when both have ended. While `database` holds the lock of a shared
    // read that has read; otherwise only `first` runs. False when `second` did not run or
    // did not end (it raised, or its lock could not be had at once): the caller then reads
    // its part on the first connection. `second` must change nothing that `first` reads or
    // changes. An exception of `first` is raised once `second` has ended.
    bool run(const std::function<void(Database&)>& second, const std::function<void()>& first);

    // How many runs of this process had their second part read on a second connection.
    static quint64 secondPartsRead();

  private:
    enum class State { Opening, Idle, Working, Stopping };
    void serve(const QString& path);

    const Database& database_;
    std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Opening;
    bool open_ = false;
    const std::function<void(Database&)>* task_ = nullptr;
    bool taskEnded_ = false;  // the last task ran to its end
    std::thread thread_;
};

}  // namespace db

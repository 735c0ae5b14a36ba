#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

namespace db {

class SystemFile;

// The order in which the workstations that want to write to one database file take their
// turn. SQLite's own write lock can only be tried, not waited for: a workstation that
// finds it taken must ask again and again, and on a network share every attempt is a
// round trip that also slows the one holding it. The turn is a lock on a file beside the
// database (its name with "-turn" added) that the file system's lock table queues:
// a waiting workstation asks once and is woken when the one before it is done, and one
// that wants to write again right after its own commit queues behind those already
// waiting.
//
// The turn only orders the writers; SQLite's locks keep the file sound whatever the turn
// does (a program or a copy of this one that takes no turn, a share that refuses the lock
// file). Connections of one process share the process's turn.
//
// A share may keep the turn's lock of a workstation that died while it held it, although
// SQLite's locks went with the workstation's handles: then nobody gets the turn again
// until the server drops that lock. So a writer waits for the turn only while it is handed
// on: every commit made in turn leaves a new mark in the file's first page
// (change_record.h), and when the mark has not changed for about a second, or a few times
// the longest turn this process has held on the file (two seconds at most), the writer goes
// on with SQLite's lock alone. For a while after that, the writers of this process take the turn
// only when it is free and queue for it no more. A request that is given up is withdrawn from the
// file system's queue: no thread, descriptor or request is left waiting for a turn that may never
// come. The mark is read through a handle of the database file of the program's file layer
// (system_file.h), which stays open between waits: a connection's handle closed meanwhile
// after the share dropped as it gave up its lock then keeps that lock in the process only
// until the share answers again (system_handle.h).
//
// A request is withdrawn by SIGURG sent to the thread that waits in the queue. Its handler,
// which does nothing, is installed for the whole process at the first wait, without
// SA_RESTART, so that the wait returns instead of being taken up again; SIGURG is ignored by
// default, and the program sends it to no other thread (the kernel sends it only for
// out-of-band data on a socket whose owner was set, which the program never sets). One that
// comes from elsewhere all the same, to any thread, ends a wait in the queue that has not been
// withdrawn, and the thread asks again; the other calls that block take up again after the
// EINTR it brings or report the lock busy and are asked again, and the save goes on (tested
// with SIGURG sent to every thread of waiting workstations in turn, on the simulated share).
// This rests on the file system: it must end a waiting lock request at each signal, as a file
// server ends a client's waiting request. The system's client of a network file system passes
// only the first signal of a request on and then waits for the answer whatever comes; where
// the file system misses that one (one that came during its delay of the call), the thread
// stays in that wait until the turn comes, the withdrawal's signals go unheard, its thread is
// left to pass the turn on, and the process can't end before then.
class WriteTurn {
  public:
    explicit WriteTurn(const QString& databasePath);
    // The file beside the database whose lock is the turn.
    static QString fileOf(const QString& databasePath);
    ~WriteTurn();
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

    // Waits for the turn up to `milliseconds` while it is handed on (see above; a turn not
    // handed on is waited for half of them at the most, and while a backup of the file
    // runs, as long as it runs), or until `interrupted` is set. True when the turn is held;
    // false when the time ran out, the wait was interrupted or the file beside the database
    // can't be opened or locked (the writer then waits on SQLite's lock alone).
    bool take(int milliseconds, const std::atomic<bool>& interrupted);
    // Gives the turn to the next waiting workstation, also when the share does not answer
    // (the file beside the database is closed then); nothing when it isn't held.
    void release();
    bool held() const { return held_; }

  private:
    struct LockFile;
    class QueuedRequest;
    using Mark = std::array<char, 4>;
    void taken();
    // The mark of the last commit made in turn; nothing when it can't be read.
    std::optional<Mark> commitMark();

    QString path_;
    std::shared_ptr<LockFile> file_;  // opened at a take, until a release fails
    bool held_ = false;
    std::chrono::steady_clock::time_point heldSince_;
    std::unique_ptr<SystemFile> database_;  // read for the mark while a request waits
};

}  // namespace db

#pragma once

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace db {

struct HandlesOfPath;

// The calls of a file that failed with an I/O error since it was opened (a read beyond the
// file's end is no failure): the regions whose reads failed, in the order they failed, and how
// many calls failed besides (also the reads past the first kMostReadsKept). A result read
// from the file while none failed is the file's own.
struct FailedCalls {
    struct Region {
        sqlite3_int64 offset = 0;
        int length = 0;
    };
    static constexpr size_t kMostReadsKept = 4096;
    std::vector<Region> reads;
    std::uint64_t others = 0;
    std::uint64_t count() const { return reads.size() + others; }
};
// Answers a FailedCalls.
constexpr int kFailedCallsControl = 0x5645'0010;
// Answers in a 64-bit integer how many lock requests of the process's handles on the file
// waited for the handles on its path to be opened again (see SystemHandle).
constexpr int kRenewalWaitsControl = 0x5645'0012;
// Answers in an int whether a handle of the process on the file is kept because the share
// did not take the release of its lock (see SystemHandle): a lock that the process's other
// handles are refused meanwhile may be that handle's, the process's own.
constexpr int kKeptLockControl = 0x5645'0013;

// A file opened through the system's own file layer beneath SQLite, in memory of this
// layer's own, and counted among the handles the process has open on its path. The calls on
// it pass through this layer on their way to the system layer's file.
//
// The system layer keeps one record of locks for each file and process: the locks of all the
// process's handles of a file are held together, and closing any descriptor of the file ends
// them all. So it closes the descriptor of a handle only once no handle of the process holds a
// lock on the file, and keeps it open (parked) until then. A handle whose lock could not be
// given up (the network dropped as it asked) is closed for good only with the last handle of
// the process on the file: then every descriptor is closed and the share drops the locks with
// them. Closed while another handle had the file open, it would leave its lock in the process
// with no handle that could give it up: the other workstations, and the process's own next
// handle, would wait for it until that other handle closed.
//
// The rule this layer keeps, and on which a connection's recovery after a drop rests: a
// handle that is closed takes its locks with it, at the latest once the share answers again,
// and before any handle of the process is given a lock.
// - Every handle of a database file the program opens is one of these, also those that only
//   read (the writers' turn looking at the file, a copy of it).
// - A handle is closed by close(), which gives up its lock first. When that fails while other
//   handles of the process have the file open, the handle is kept: its lock is given up
//   before every lock request of a handle of the process on the file and, until that
//   succeeds, every few milliseconds on a thread of its own (an idle workstation keeps nobody
//   out once the share answers again); it is closed once its lock is given up, or with the
//   last of the other handles.
// - A share may never again take that release from the old descriptor (a server restart
//   leaves it stale). Once the share answers a look at the file again and the kept handle's
//   release has failed for half a second since, every handle of the process on the file is
//   closed and opened again in place, which ends the locks whatever the old descriptor
//   answers: within a second of the share's return where the process is idle. It must be
//   done through SQLite's system layer, never with close(2) alone: closing one descriptor
//   would end every lock the process holds on the file, also one that a reading or writing
//   connection relies on, and a single close through the system layer ends nothing, since the
//   stuck descriptor is parked until the last handle of the process on the file closes. So
//   every handle on the path closes (each connection's, the writers' turn's look at the file,
//   any reading handle) and opens again, as after a drop; it is done only while no handle of
//   the process on the file holds a writer's lock (no write transaction of a connection, on
//   any thread, is under way then) and no call is under way on any of them, holding the path's
//   mutex throughout. A read under way does not keep it out: the renewal comes in between two
//   of its calls (the calls asked meanwhile wait for it), and a handle that held the read lock
//   takes it again at once and goes on, where the file's version (which every commit changes)
//   is still the one it read; where it is not, or the lock can't be taken again, that handle's
//   reads and lock requests fail as a file out of reach until SQLite gives its lock up, so that
//   no read mixes two versions of the file. Once the renewal is due, a lock request waits for
//   it, at most half a second more, while the writers' locks held go on to their end, and once
//   it is done lets the other workstations, which the lock kept waiting, write first (a moment
//   to ask, and the commit of one that took the writer's lock, at most half a second again); a
//   thread that holds a writer's lock on the file itself never waits so (it would wait on
//   itself). Meanwhile the process's own lock that the share keeps refuses the
//   process's other handles as well (kKeptLockControl tells it): a connection about to write
//   waits for it to go before it queues for its turn. A handle that can't be opened again at once
//   (the share dropped again), or that comes back only to be read, fails its calls as a file out of
//   reach, counted among its failed calls, and is opened again at its next call; a call on it
//   runs only once it is open, with the path's calls held. The turn's own lock is on another
//   file and stays.
class SystemHandle {
  public:
    // Opens `name` (a full path name as the system layer makes them, or nullptr for a
    // temporary file) through `system`; nullptr, with the system layer's result in `rc`,
    // when that fails. A name given as a URI, whose parameters follow it in SQLite's memory
    // for the system layer to read, is handed on as it is, and such a handle is neither
    // counted nor kept (the program opens none).
    static std::unique_ptr<SystemHandle> open(sqlite3_vfs* system, const char* name, int flags,
                                              int* outFlags, int& rc);
    // Closes `handle` as described above.
    static void close(std::unique_ptr<SystemHandle> handle);
    ~SystemHandle();
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;

    // The file that the layer above calls.
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(memory_.data()); }
    // Before a lock request of this handle: the locks of the handles kept on its path are
    // given up where the share takes it now (or the handles on the path opened again, as
    // above).
    void beforeLock();

  private:
    SystemHandle() = default;
    friend struct HandleCalls;
    friend struct HandlesOfPath;

    // The system layer's file, behind the one the layer above calls.
    sqlite3_file* systemFile();
    // Opens the system layer's file under the handle's name; the system layer's result. Opened
    // again, a file that comes back only to be read where it was first opened to be written
    // (the system layer's answer where the share refused the open) is closed again: that fails
    // as an open that failed does.
    int openSystemFile(int* outFlags);
    void closeSystemFile();
    // Opens the system layer's file again where a renewal could not: false when it still
    // can't be opened.
    bool reopenIfClosed();
    // For a renewal: reads the file's version, takes a read lock, or gives the read lock up
    // where it was taken again in another version of the file (its calls that need it fail
    // until SQLite gives it up). The version is what every commit changes: SQLite's change
    // counter, the three numbers after it, and the rest of the header up to the end of the
    // user version (the mark of the commit, see page_prefetch.h).
    using Version = std::array<char, 40>;
    bool readVersion(Version& version);
    bool takeReadLock();
    void loseReadLock();
    // Once a lock kept is gone with a renewal, before a lock request that waited for it: lets
    // the other workstations that it kept waiting write first.
    void letOthersWriteFirst();

    sqlite3_vfs* system_ = nullptr;
    int flags_ = 0;
    std::string name_;  // the system layer keeps a pointer to the name while the file is open
    // The name handed to the system layer: name_, or for a temporary file or a name given as
    // a URI what SQLite gave (such a file is never opened again).
    const char* given_ = nullptr;
    std::vector<std::max_align_t> memory_;
    std::shared_ptr<HandlesOfPath> path_;  // none for a temporary file
    std::atomic<bool> open_{false};        // the system layer's file is open
    std::atomic<bool> lockLost_{false};    // a renewal could not keep its read lock
    // Its last lock request met a lock that the share kept, and the renewals done on the path
    // then (asked and changed by the thread that uses the handle).
    bool metKept_ = false;
    std::uint64_t renewalsMet_ = 0;
    std::atomic<int> level_{SQLITE_LOCK_NONE};  // the lock it holds, as far as it was given up
    std::atomic<std::thread::id> lockedBy_{};   // the thread that took it
    int firstOutFlags_ = 0;                     // how the system layer opened the file first
    bool openedOnce_ = false;
    std::atomic<int> openError_{0};  // the error of the last open of the file that failed
    // Notes a call that failed; a read with its region.
    void noteFailure(const FailedCalls::Region* read);
    // Whether the share answers a read of another part of the file than `failed` now.
    bool answersElsewhere(const FailedCalls::Region& failed);
    // The result `closed` of a call on a handle whose file could not be opened again, noted as
    // a failed call with the error of that open where it is an I/O error.
    int failedClosed(int closed, const FailedCalls::Region* read);

    std::mutex failuresMutex_;
    FailedCalls failures_;
};

// The error number of the system's call that failed last with an I/O error on this thread,
// among the calls of a database file or its journal that the program's file layer passes on;
// 0 when none failed since forgetFailedCallError. SQLite keeps the error of a failed call only
// for some failures, and takes it after other calls of the system may have changed it; this
// one is taken at the failure. A call that failed because its handle could not be opened again
// tells the error of that open.
int failedCallError();
void forgetFailedCallError();
// Whether that call was a read of a part of the file whose read had failed before in this
// process (and not succeeded since), failing again while the share answered a read of another
// part of the file at once: a disk under the share that can't read there, not the network.
// A first failure at a place, or one while the share answers nothing, is none.
bool failedCallReadUnreadablePart();
// Notes the error of a call of `file`, a file of the system layer, that ended with `rc`; or
// the error of a failed call that the layer took itself.
void noteFailedCall(sqlite3_file* file, int rc);
void noteFailedCallError(int error);

}  // namespace db

#pragma once

#include <sqlite3.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace db {

struct HandlesOfPath;

// A file opened through the system's own file layer beneath SQLite, in memory of this
// layer's own, and counted among the handles the process has open on its path.
//
// The system layer keeps one record of locks for each file and process: the locks of all the
// process's handles of a file are held together, and closing any descriptor of the file ends
// them all. So it closes the descriptor of a handle only once no handle of the process holds a
// lock on the file, and keeps it open until then. A handle whose lock could not be given up
// (the network dropped as it asked) is closed for good only with the last handle of the
// process on the file: then every descriptor is closed and the share drops the locks with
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

    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(memory_.data()); }
    // Before a lock request of this handle: the locks of the handles kept on its path are
    // given up where the share takes it now.
    void beforeLock();

  private:
    SystemHandle() = default;

    std::string name_;  // the system layer keeps a pointer to the name while the file is open
    std::vector<std::max_align_t> memory_;
    std::shared_ptr<HandlesOfPath> path_;  // none for a temporary file
    bool open_ = false;
};

}  // namespace db

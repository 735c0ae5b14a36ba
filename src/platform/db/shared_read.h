#pragma once

#include <memory>

namespace db {

class Connection;
class Database;

// A run of reads that asks the user nothing (the start's checks of tables, columns and
// indexes, the loads of settings and reference data) shares one read transaction while
// this object lives: one lock of the file and one look at its state instead of one per
// statement, which on a network share is a round trip each. Writes are not held up by it:
// a statement that writes and a BeginTrans end the shared read first and run in their own
// transaction, as does every prompt (pauseSharedReads), so that no read lock is held while
// the user reads a message; the next read begins a new one. Objects nest.
class SharedRead {
  public:
    explicit SharedRead(const Database& database);  // does nothing when it is closed
    ~SharedRead();
    SharedRead(const SharedRead&) = delete;
    SharedRead& operator=(const SharedRead&) = delete;

    // Ends it before the object goes.
    void end();

  private:
    std::shared_ptr<Connection> connection_;
};

// Ends the read transaction of every shared read of the thread's connections; their next
// read begins another. Run before a prompt is shown.
void pauseSharedReads();

}  // namespace db

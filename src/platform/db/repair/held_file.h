#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

namespace db {

class SystemHandle;

// A database file held alone by the locks SQLite itself takes on a file it writes, without an
// SQLite connection: the shared lock, then the reserved and the exclusive one (the bytes at 1 GiB
// of SQLite's locking protocol), taken through SQLite's own file layer of the system as a
// connection's handle takes them. Every connection of every workstation is kept out as by a
// connection that writes. For a file that SQLite can't open, whose header or schema is damaged: a
// repair holds it so from before its first read until the rebuilt file has its name.
class HeldFile {
  public:
    // Takes the locks, trying for kExclusiveAttemptMilliseconds while another connection holds
    // one. Raises 3045 where it still does, 3024 where the file is missing, 3051 where it or its
    // folder can't be written, 3040 where the share did not answer.
    explicit HeldFile(const QString& path);
    // Gives the locks up.
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    const QString& path() const { return path_; }
    // The file's size; -1 where it can't be told.
    qint64 size();
    // Reads `length` bytes at `offset` through the handle that holds the locks; false unless all
    // of them were read.
    bool read(char* into, int length, qint64 offset);

  private:
    QString path_;
    std::unique_ptr<SystemHandle> handle_;
};

}  // namespace db

#pragma once

#include <sqlite3.h>

#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/db/file/system_handle.h"

namespace db {

// A file opened for reading through SQLite's own file layer of the system. Closing any
// descriptor of a file ends every lock this process holds on it, so a database file that
// connections of this process may hold locked is never read through a descriptor of the
// program's own: SQLite closes a handle of such a file only once their locks are gone, as
// it does with its own handles.
//
// While such a handle is open, a connection's handle closed after its lock could not be given
// up (the network dropped as it asked) keeps that lock in the process until the share takes
// the release (system_handle.h); were it the last handle, its descriptor and lock would go at
// once.
class SystemFile {
  public:
    explicit SystemFile(const QString& path);
    ~SystemFile();
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool isOpen() const { return handle_ != nullptr; }
    // The file's size; -1 when it can't be found.
    qint64 size();
    // Reads `length` bytes at `offset`; false unless all of them were read.
    bool read(char* into, int length, qint64 offset);

  private:
    std::unique_ptr<SystemHandle> handle_;
};

}  // namespace db

#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <vector>

namespace db {

// A file opened for reading through SQLite's own file layer of the system. Closing any
// descriptor of a file ends every lock this process holds on it, so a database file that
// connections of this process may hold locked is never read through a descriptor of the
// program's own: SQLite closes a handle of such a file only once their locks are gone, as
// it does with its own handles.
//
// For the same reason such a handle is held only for the reads of one wait, never beyond:
// while it is open, SQLite keeps the locks of a connection's handle that was closed after its
// lock could not be given up (the network dropped as it asked) in the process, with no handle
// left to give them up. The process would hold the file locked against every workstation,
// its own replacing handle included, until this one was closed too.
class SystemFile {
  public:
    explicit SystemFile(const QString& path);
    ~SystemFile();
    SystemFile(const SystemFile&) = delete;
    SystemFile& operator=(const SystemFile&) = delete;

    bool isOpen() const { return open_; }
    // The file's size; -1 when it can't be found.
    qint64 size();
    // Reads `length` bytes at `offset`; false unless all of them were read.
    bool read(char* into, int length, qint64 offset);

  private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(handle_.data()); }

    QByteArray name_;  // SQLite keeps the name while the file is open
    std::vector<std::max_align_t> handle_;
    bool open_ = false;
};

}  // namespace db

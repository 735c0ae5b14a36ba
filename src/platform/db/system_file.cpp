/*
 * Opens a file read-only through SQLite's default VFS, so its bytes are read through the same OS
 * layer SQLite uses, and reports its size and reads byte ranges from it.
 */
#include "platform/db/system_file.h"

#include <QFile>

namespace db {

SystemFile::SystemFile(const QString& path) : name_(QFile::encodeName(path)) {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // The VFS needs szOsFile bytes for its file object, rounded up to whole max_align_t units; for
    // example, 100 bytes in 16-byte units gives 7 units.
    handle_.resize((static_cast<size_t>(system->szOsFile) + sizeof(std::max_align_t) - 1) /
                   sizeof(std::max_align_t));
    int flags = 0;
    open_ = system->xOpen(system, name_.constData(), file(),
                          SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags) == SQLITE_OK;
}

SystemFile::~SystemFile() {
    // A handle has methods once it is open, also when its open failed after that.
    if (file()->pMethods)
        file()->pMethods->xClose(file());
}

qint64 SystemFile::size() {
    sqlite3_int64 bytes = 0;
    // Gives -1 when the open failed or when the size can't be read.
    return open_ && file()->pMethods->xFileSize(file(), &bytes) == SQLITE_OK ? bytes : -1;
}

bool SystemFile::read(char* into, int length, qint64 offset) {
    return open_ && file()->pMethods->xRead(file(), into, length, offset) == SQLITE_OK;
}

}  // namespace db

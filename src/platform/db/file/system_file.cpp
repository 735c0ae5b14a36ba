/*
 * Opens a database file read-only through the default SQLite file layer, under the full path that
 * layer resolves, so the handle joins SystemHandle's per-path bookkeeping. A failed resolve or
 * open leaves the handle null, after which size() gives -1 and read() gives false.
 */
#include "platform/db/file/system_file.h"

#include <QFile>
#include <vector>

namespace db {

SystemFile::SystemFile(const QString& path) {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // The file under the name SQLite gives it, so that its handles count together.
    std::vector<char> name(static_cast<size_t>(system->mxPathname) + 1);
    // Masking keeps the primary result code, so extended success codes still count as success.
    if ((system->xFullPathname(system, QFile::encodeName(path).constData(),
                               static_cast<int>(name.size()), name.data()) &
         0xFF) != SQLITE_OK)
        return;
    int flags = 0;
    int rc = SQLITE_OK;
    // A failed open returns nullptr; rc and flags need no check.
    handle_ = SystemHandle::open(system, name.data(), SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB,
                                 &flags, rc);
}

SystemFile::~SystemFile() {
    // Goes through close() so that a handle whose lock can't be given up is kept while other
    // handles on the path stay open.
    SystemHandle::close(std::move(handle_));
}

qint64 SystemFile::size() {
    sqlite3_int64 bytes = 0;
    return handle_ && handle_->file()->pMethods->xFileSize(handle_->file(), &bytes) == SQLITE_OK
               ? bytes
               : -1;
}

bool SystemFile::read(char* into, int length, qint64 offset) {
    return handle_ &&
           handle_->file()->pMethods->xRead(handle_->file(), into, length, offset) == SQLITE_OK;
}

}  // namespace db

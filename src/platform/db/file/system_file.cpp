#include "platform/db/file/system_file.h"

#include <QFile>
#include <vector>

namespace db {

SystemFile::SystemFile(const QString& path, Access access) {
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // The file under the name SQLite gives it, so that its handles count together.
    std::vector<char> name(static_cast<size_t>(system->mxPathname) + 1);
    if ((system->xFullPathname(system, QFile::encodeName(path).constData(),
                               static_cast<int>(name.size()), name.data()) &
         0xFF) != SQLITE_OK)
        return;
    int flags = 0;
    int rc = SQLITE_OK;
    handle_ =
        SystemHandle::open(system, name.data(),
                           (access == Access::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                               SQLITE_OPEN_MAIN_DB,
                           &flags, rc);
    // The system layer opens a file to be read where it could not open it to be written.
    if (handle_ && access == Access::ReadWrite && (flags & SQLITE_OPEN_READONLY))
        SystemHandle::close(std::move(handle_));
}

SystemFile::~SystemFile() {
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

bool SystemFile::write(const char* from, int length, qint64 offset) {
    return handle_ &&
           handle_->file()->pMethods->xWrite(handle_->file(), from, length, offset) == SQLITE_OK;
}

bool SystemFile::sync() {
    return handle_ &&
           handle_->file()->pMethods->xSync(handle_->file(), SQLITE_SYNC_FULL) == SQLITE_OK;
}

}  // namespace db

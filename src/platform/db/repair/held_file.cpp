/*
 * Opens a database file through SQLite's default system layer and takes the shared, reserved and
 * exclusive locks on it in turn, so that the salvage can read it while no connection can. The
 * constructor first checks the file with stat and QFileInfo so that each failure maps to one of
 * the program's error numbers, then opens the handle and retries each lock for as long as it is
 * busy. Any failure closes the handle before it raises. size and read go through the same locked
 * handle, and the destructor closes it, which gives the locks up.
 */
#include "platform/db/repair/held_file.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <vector>

#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/file/system_handle.h"

namespace db {

namespace {

DbError heldFileError(int number, const QString& path) {
    return DbError(number, jetErrorText(number, path));
}

}  // namespace

HeldFile::HeldFile(const QString& path) : path_(path) {
    struct stat info {};
    // errno picks the error: a missing path raises kErrFileNotFound, a refused one kErrCannotOpen,
    // and anything else kErrUnreachable.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        const int error = errno;
        throw heldFileError(error == ENOENT || error == ENOTDIR ? kErrFileNotFound
                            : error == EACCES || error == EPERM ? kErrCannotOpen
                                                                : kErrUnreachable,
                            path);
    }
    const QFileInfo file(path);
    // The folder must be writable as well as the file, and this is checked before any lock is
    // taken.
    if (file.isDir() || !file.isReadable() || !file.isWritable() ||
        !QFileInfo(file.absolutePath()).isWritable())
        throw heldFileError(kErrCannotOpen, path);
    sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
    // The file under the name SQLite gives it, so that its handles count with SQLite's own.
    std::vector<char> name(static_cast<size_t>(system->mxPathname) + 1);
    // Only the low byte, the primary result code, is compared, so an extended code still counts as
    // its primary.
    if ((system->xFullPathname(system, QFile::encodeName(path).constData(),
                               static_cast<int>(name.size()), name.data()) &
         0xFF) != SQLITE_OK)
        throw heldFileError(kErrCannotOpen, path);
    int flags = 0;
    int rc = SQLITE_OK;
    handle_ = SystemHandle::open(system, name.data(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_DB,
                                 &flags, rc);
    if (!handle_)
        throw heldFileError(kErrUnreachable, path);
    // The system layer may open the file read-only where it can't write it, and such a handle is
    // refused.
    if (flags & SQLITE_OPEN_READONLY) {
        SystemHandle::close(std::move(handle_));
        throw heldFileError(kErrUnreachable, path);
    }
    sqlite3_file* held = handle_->file();
    QElapsedTimer waited;
    waited.start();
    // Each lock level is reached from the one before it, so the three are taken in this order. The
    // timer starts once, so the wait is shared by all three levels and is not given to each level
    // anew.
    for (const int level : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE}) {
        for (;;) {
            handle_->beforeLock();
            const int locked = held->pMethods->xLock(held, level);
            if (locked == SQLITE_OK)
                break;
            // Only a busy lock is retried, every 5 ms, until the smaller of
            // kExclusiveAttemptMilliseconds and the busy timeout has passed. Any other failure
            // raises at once.
            if ((locked & 0xFF) != SQLITE_BUSY ||
                waited.elapsed() >=
                    std::min(kExclusiveAttemptMilliseconds, Database::busyTimeout())) {
                SystemHandle::close(std::move(handle_));
                throw heldFileError(
                    (locked & 0xFF) == SQLITE_BUSY ? kErrFileInUse : kErrUnreachable, path);
            }
            QThread::msleep(5);
        }
    }
}

HeldFile::~HeldFile() {
    SystemHandle::close(std::move(handle_));
}

qint64 HeldFile::size() {
    sqlite3_int64 bytes = 0;
    sqlite3_file* held = handle_->file();
    return held->pMethods->xFileSize(held, &bytes) == SQLITE_OK ? bytes : -1;
}

bool HeldFile::read(char* into, int length, qint64 offset) {
    sqlite3_file* held = handle_->file();
    // A short read also returns a code other than SQLITE_OK, so a read past the end of the file
    // gives false.
    return held->pMethods->xRead(held, into, length, offset) == SQLITE_OK;
}

}  // namespace db

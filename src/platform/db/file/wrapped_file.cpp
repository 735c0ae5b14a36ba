/*
 * Places the system layer's file in the same memory after the program's wrapper and hands the
 * unchanged calls on to it. openBehind must run first, since every forward function follows the
 * pointer it stores; forwardRead alone changes a result.
 */
#include "platform/db/file/wrapped_file.h"

namespace db {

int openBehind(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file, int wrapperBytes,
               int flags, int* outFlags) {
    auto* wrapped = reinterpret_cast<WrappedFile*>(file);
    // Left without methods until the caller has set up the rest of the wrapper.
    wrapped->base.pMethods = nullptr;
    wrapped->file = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + wrapperBytes);
    // Cleared so that, after a failed open, methods here show that the system layer set up
    // something that needs closing.
    wrapped->file->pMethods = nullptr;
    const int rc = system->xOpen(system, name, wrapped->file, flags, outFlags);
    // SQLite closes nothing whose open failed, so a file given methods anyway is closed here.
    if (rc != SQLITE_OK && wrapped->file->pMethods)
        wrapped->file->pMethods->xClose(wrapped->file);
    return rc;
}

int forwardRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    sqlite3_file* f = fileBehind(file);
    const int rc = f->pMethods->xRead(f, buffer, amount, offset);
    // Any other result, success included, passes unchanged.
    return rc == SQLITE_IOERR_CORRUPTFS ? SQLITE_IOERR_READ : rc;
}

int forwardSync(sqlite3_file* file, int flags) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xSync(f, flags);
}

int forwardFileSize(sqlite3_file* file, sqlite3_int64* size) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xFileSize(f, size);
}

int forwardLock(sqlite3_file* file, int level) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xLock(f, level);
}

int forwardUnlock(sqlite3_file* file, int level) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xUnlock(f, level);
}

int forwardCheckReservedLock(sqlite3_file* file, int* reserved) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xCheckReservedLock(f, reserved);
}

int forwardFileControl(sqlite3_file* file, int op, void* argument) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xFileControl(f, op, argument);
}

int forwardSectorSize(sqlite3_file* file) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xSectorSize(f);
}

int forwardDeviceCharacteristics(sqlite3_file* file) {
    sqlite3_file* f = fileBehind(file);
    return f->pMethods->xDeviceCharacteristics(f);
}

}  // namespace db

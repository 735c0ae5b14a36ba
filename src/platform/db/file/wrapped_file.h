#pragma once

#include <sqlite3.h>

#include <cstddef>

namespace db {

// A file of the program's file layer in front of the system layer's file: it starts with
// this, the system layer's file follows it in the same memory, and the calls it does not
// change are handed on to that file by the forward* functions below.
struct WrappedFile {
    sqlite3_file base;
    sqlite3_file* file;  // the system layer's
};

// The most one write hands on to the system layer, which cuts a larger write short (to 17
// bits of its length) and reports the disk full.
constexpr int kLargestSystemWrite = 124 * 1024;
// The most a file layer that gathers writes holds before it hands them on.
constexpr size_t kLargestGathering = 4 * 1024 * 1024;

inline sqlite3_file* fileBehind(sqlite3_file* file) {
    return reinterpret_cast<WrappedFile*>(file)->file;
}

// Opens the system layer's file `wrapperBytes` after the start of `file`; the caller gives
// the wrapper its methods once it has set up the rest of it. SQLite closes nothing whose
// open failed, so the system layer's file is closed then.
int openBehind(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file, int wrapperBytes,
               int flags, int* outFlags);

// Reads from the system layer's file. The system layer tells a read that failed with EIO as a
// damaged file system, which SQLite then reports as a damaged database ("Try to repair the
// database"); on a share it is the network gone. It is told as a failed read, which the
// connection reports as a file out of reach and after which it replaces its handle at once.
int forwardRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset);
int forwardSync(sqlite3_file* file, int flags);
int forwardFileSize(sqlite3_file* file, sqlite3_int64* size);
int forwardLock(sqlite3_file* file, int level);
int forwardUnlock(sqlite3_file* file, int level);
int forwardCheckReservedLock(sqlite3_file* file, int* reserved);
int forwardFileControl(sqlite3_file* file, int op, void* argument);
int forwardSectorSize(sqlite3_file* file);
int forwardDeviceCharacteristics(sqlite3_file* file);

}  // namespace db

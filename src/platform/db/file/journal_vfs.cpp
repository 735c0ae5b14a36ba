#include "platform/db/file/journal_vfs.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string>

#include "platform/db/file/journal_deletion.h"
#include "platform/db/file/page_prefetch.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/file/wrapped_file.h"

namespace db {

namespace {

// Gathered writes are handed on at the latest at kLargestGathering, in writes of at most
// kLargestSystemWrite.
constexpr size_t kLargestWrite = kLargestSystemWrite;

// A journal file: the system layer's file behind it, and the writes gathered since the
// last hand-on, which continue one another from `gatheredAt`.
struct JournalFile {
    WrappedFile wrapped;
    std::string* gathered;
    sqlite3_int64 gatheredAt;
};
static_assert(sizeof(JournalFile) % alignof(sqlite3_int64) == 0);

sqlite3_vfs* systemVfs(sqlite3_vfs* vfs) {
    return static_cast<sqlite3_vfs*>(vfs->pAppData);
}

JournalFile* journalOf(sqlite3_file* file) {
    return reinterpret_cast<JournalFile*>(file);
}

// The result of a call of the journal's file of the system layer, its failure noted
// (failedCallError).
int noted(JournalFile* j, int rc) {
    if (rc != SQLITE_OK)
        noteFailedCall(j->wrapped.file, rc);
    return rc;
}

int handOn(JournalFile* j) {
    int rc = SQLITE_OK;
    for (size_t done = 0; done < j->gathered->size() && rc == SQLITE_OK; done += kLargestWrite) {
        const size_t size = std::min(kLargestWrite, j->gathered->size() - done);
        rc = j->wrapped.file->pMethods->xWrite(j->wrapped.file, j->gathered->data() + done,
                                               static_cast<int>(size),
                                               j->gatheredAt + static_cast<sqlite3_int64>(done));
    }
    j->gathered->clear();
    return noted(j, rc);
}

int journalClose(sqlite3_file* file) {
    JournalFile* j = journalOf(file);
    const int handed = handOn(j);
    const int closed = noted(j, j->wrapped.file->pMethods->xClose(j->wrapped.file));
    delete j->gathered;
    j->gathered = nullptr;
    return handed != SQLITE_OK ? handed : closed;
}

// A read that failed with EIO (a share that dropped as another workstation's hot journal is
// rolled back) is told as a failed read, as the database file's are (forwardRead).
int journalRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    JournalFile* j = journalOf(file);
    if (const int rc = handOn(j); rc != SQLITE_OK)
        return rc;
    return noted(j, forwardRead(file, buffer, amount, offset));
}

int journalWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    JournalFile* j = journalOf(file);
    const auto end = j->gatheredAt + static_cast<sqlite3_int64>(j->gathered->size());
    if (!j->gathered->empty() && offset != end) {
        if (const int rc = handOn(j); rc != SQLITE_OK)
            return rc;
    }
    if (j->gathered->empty())
        j->gatheredAt = offset;
    j->gathered->append(static_cast<const char*>(data), static_cast<size_t>(amount));
    return j->gathered->size() >= kLargestGathering ? handOn(j) : SQLITE_OK;
}

int journalTruncate(sqlite3_file* file, sqlite3_int64 size) {
    JournalFile* j = journalOf(file);
    if (const int rc = handOn(j); rc != SQLITE_OK)
        return rc;
    return noted(j, j->wrapped.file->pMethods->xTruncate(j->wrapped.file, size));
}

int journalSync(sqlite3_file* file, int flags) {
    JournalFile* j = journalOf(file);
    if (const int rc = handOn(j); rc != SQLITE_OK)
        return rc;
    return noted(j, j->wrapped.file->pMethods->xSync(j->wrapped.file, flags));
}

int journalFileSize(sqlite3_file* file, sqlite3_int64* size) {
    JournalFile* j = journalOf(file);
    if (const int rc = handOn(j); rc != SQLITE_OK)
        return rc;
    return noted(j, j->wrapped.file->pMethods->xFileSize(j->wrapped.file, size));
}

// Version 1: a rollback journal is never mapped into memory nor shared.
const sqlite3_io_methods journalMethods = {
    1,
    journalClose,
    journalRead,
    journalWrite,
    journalTruncate,
    journalSync,
    journalFileSize,
    forwardLock,
    forwardUnlock,
    forwardCheckReservedLock,
    forwardFileControl,
    forwardSectorSize,
    forwardDeviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// The system layer tries a file that it could not open to be written once more to be read:
// for a journal not made yet that second open fails as well, with "no such file", and errno
// tells that in place of what made the first fail. While this layer opens a file, the error
// of the first open of the system that fails on the thread is kept.
using SystemOpen = int (*)(const char*, int, int);
SystemOpen systemOpen = nullptr;
thread_local bool watchingOpens = false;
thread_local int firstFailedOpen = 0;

int watchedOpen(const char* name, int flags, int mode) {
    const int fd = systemOpen(name, flags, mode);
    if (fd < 0 && watchingOpens && firstFailedOpen == 0)
        firstFailedOpen = errno;
    return fd;
}

int openWatched(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file, int flags,
                int* outFlags) {
    if (flags & SQLITE_OPEN_MAIN_DB)
        return openPrefetchingDatabase(system, name, file, flags, outFlags);
    if (!(flags & SQLITE_OPEN_MAIN_JOURNAL))
        return system->xOpen(system, name, file, flags, outFlags);
    return openBehind(system, name, file, static_cast<int>(sizeof(JournalFile)), flags, outFlags);
}

// The database file fetches ahead (see page_prefetch.h); every other file is the system
// layer's own, opened in the same memory. A file that can't be opened tells the error of the
// open that failed first (failedCallError).
int gatheringOpen(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags,
                  int* outFlags) {
    watchingOpens = true;
    firstFailedOpen = 0;
    const int rc = openWatched(systemVfs(vfs), name, file, flags, outFlags);
    watchingOpens = false;
    if (rc != SQLITE_OK && firstFailedOpen != 0)
        noteFailedCallError(firstFailedOpen);
    if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_MAIN_JOURNAL))
        return rc;
    JournalFile* j = journalOf(file);
    j->gathered = new std::string;
    j->gatheredAt = 0;
    j->wrapped.base.pMethods = &journalMethods;
    return SQLITE_OK;
}

// A deletion that failed is told by the error of the system's call that failed in it
// (failedCallError), taken before anything else can change it; one of a file that was not
// there is no failure. A journal whose deletion failed is looked for at once, while its
// database's writer still holds the lock (journal_deletion.h).
int gatheringDelete(sqlite3_vfs* vfs, const char* name, int syncDirectory) {
    const int rc = systemVfs(vfs)->xDelete(systemVfs(vfs), name, syncDirectory);
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_DELETE_NOENT)
        return rc;
    noteFailedCallError(errno != 0 ? errno : EIO);
    if (isRollbackJournal(name))
        noteFailedJournalDeletion(name, lookForJournal(name));
    return rc;
}

int gatheringAccess(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
    return systemVfs(vfs)->xAccess(systemVfs(vfs), name, flags, result);
}

int gatheringFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return systemVfs(vfs)->xFullPathname(systemVfs(vfs), name, size, out);
}

void* gatheringDlOpen(sqlite3_vfs* vfs, const char* name) {
    return systemVfs(vfs)->xDlOpen(systemVfs(vfs), name);
}

void gatheringDlError(sqlite3_vfs* vfs, int size, char* message) {
    systemVfs(vfs)->xDlError(systemVfs(vfs), size, message);
}

void (*gatheringDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))() {
    return systemVfs(vfs)->xDlSym(systemVfs(vfs), library, symbol);
}

void gatheringDlClose(sqlite3_vfs* vfs, void* library) {
    systemVfs(vfs)->xDlClose(systemVfs(vfs), library);
}

int gatheringRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return systemVfs(vfs)->xRandomness(systemVfs(vfs), size, out);
}

int gatheringSleep(sqlite3_vfs* vfs, int microseconds) {
    return systemVfs(vfs)->xSleep(systemVfs(vfs), microseconds);
}

int gatheringCurrentTime(sqlite3_vfs* vfs, double* now) {
    return systemVfs(vfs)->xCurrentTime(systemVfs(vfs), now);
}

int gatheringGetLastError(sqlite3_vfs* vfs, int size, char* message) {
    return systemVfs(vfs)->xGetLastError(systemVfs(vfs), size, message);
}

int gatheringCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* now) {
    return systemVfs(vfs)->xCurrentTimeInt64(systemVfs(vfs), now);
}

}  // namespace

const char* journalGatheringVfs() {
    static constexpr const char* kName = "vesk-journal-gathering";
    static std::once_flag registered;
    std::call_once(registered, [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        if (system->iVersion >= 3 && system->xGetSystemCall && system->xSetSystemCall) {
            systemOpen = reinterpret_cast<SystemOpen>(system->xGetSystemCall(system, "open"));
            if (systemOpen)
                system->xSetSystemCall(system, "open",
                                       reinterpret_cast<sqlite3_syscall_ptr>(watchedOpen));
        }
        static sqlite3_vfs vfs = {};
        vfs.iVersion = 2;
        vfs.szOsFile = std::max(static_cast<int>(sizeof(JournalFile)), prefetchingWrapperSize()) +
                       system->szOsFile;
        vfs.mxPathname = system->mxPathname;
        vfs.zName = kName;
        vfs.pAppData = system;
        vfs.xOpen = gatheringOpen;
        vfs.xDelete = gatheringDelete;
        vfs.xAccess = gatheringAccess;
        vfs.xFullPathname = gatheringFullPathname;
        vfs.xDlOpen = gatheringDlOpen;
        vfs.xDlError = gatheringDlError;
        vfs.xDlSym = gatheringDlSym;
        vfs.xDlClose = gatheringDlClose;
        vfs.xRandomness = gatheringRandomness;
        vfs.xSleep = gatheringSleep;
        vfs.xCurrentTime = gatheringCurrentTime;
        vfs.xGetLastError = gatheringGetLastError;
        vfs.xCurrentTimeInt64 = gatheringCurrentTimeInt64;
        sqlite3_vfs_register(&vfs, 0);
    });
    return kName;
}

}  // namespace db

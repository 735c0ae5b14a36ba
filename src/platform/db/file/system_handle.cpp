#include "platform/db/file/system_handle.h"

#include "platform/db/file/page_prefetch.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <thread>

namespace db {

using HandleClock = std::chrono::steady_clock;

// The handles of the process on one path: those open, and those kept because their lock
// could not be given up. The mutex orders the opens, closes and renewals on the path, so that
// no handle is opened between a close and the system layer's closing of the descriptors; each
// call on an open handle holds `calls` shared, a renewal holds it alone.
struct HandlesOfPath {
    std::string name;
    std::mutex mutex;
    std::shared_timed_mutex calls;
    std::vector<SystemHandle*> handles;  // open, the kept ones not among them
    std::vector<std::unique_ptr<SystemHandle>> kept;
    std::atomic<int> keptCount{0};
    std::atomic<std::uint64_t> renewalWaits{0};
    std::atomic<std::uint64_t> renewals{0};  // done on the path
    // Since when the release of a kept handle's lock has failed while the share answered.
    HandleClock::time_point refusedSince{};
    // Notified when the kept handles are gone, and when a handle gives its last lock up.
    std::condition_variable changed;
    // A renewal waits for the calls under way: the calls asked meanwhile wait for it (for the
    // mutex, which it holds), so that it comes in between two calls of a long read.
    std::atomic<bool> renewing{false};

    // Whether the share has answered and refused a kept handle's release for kRenewAfter:
    // the path is to be renewed. Called with the mutex held.
    bool renewalDue() const;
    // Whether a handle on the path holds a writer's lock (above a read lock); one that
    // `thread` locked, where given. Called with the mutex held.
    bool writerLocked(std::optional<std::thread::id> thread = std::nullopt) const;

    // Gives up the locks of the handles kept where the share takes it now, and closes those
    // handles; where the share answers but refuses the release for longer than kRenewAfter,
    // renews the path. Called with the mutex held.
    void giveUpKept();
    // Closes every handle open on the path and opens it again in place, and closes the kept
    // handles with them: the system layer closes the last descriptors of the file, the one the
    // share refuses the release from among them, and the share drops their locks. Only while
    // no handle on the path holds a writer's lock and no call on one is under way; a handle
    // that holds a read lock takes it again at once, and keeps it only where the file is as it
    // was under it (its version, which every commit changes), else its calls fail until its
    // lock is given up. Called with the mutex held.
    void renew();
    void forgetKept();
    // Before a call on a handle of the path: a renewal under way ends first.
    void letRenewalIn();
};

namespace {

// How often a kept handle tries to give up its lock while no handle of the process asks for
// one.
constexpr std::chrono::milliseconds kRetryPause{20};
// How long the share may answer a look at the file and still refuse a kept handle's release
// before every handle on the path is opened again.
constexpr std::chrono::milliseconds kRenewAfter{500};
// How long a renewal waits for the calls under way on the path before it tries again later.
constexpr std::chrono::milliseconds kRenewWait{10};
// Where the file's version is (see SystemHandle::Version).
constexpr sqlite3_int64 kHandleVersionOffset = 24;

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<HandlesOfPath>> paths;
    std::atomic<int> kept{0};
    bool retrying = false;  // the thread that gives up kept handles' locks runs
    std::thread retrier;
};

// Never destroyed: handles close up to the end of the program, after static objects are gone.
Registry& registry() {
    static Registry* const instance = new Registry;
    return *instance;
}

// Whether the share answers a look at the file (also where it answers that it is gone).
bool answers(const std::string& name) {
    struct stat file {};
    return ::stat(name.c_str(), &file) == 0 || errno == ENOENT || errno == ENOTDIR;
}

void retryKept() {
    Registry& r = registry();
    for (;;) {
        std::this_thread::sleep_for(kRetryPause);
        std::vector<std::shared_ptr<HandlesOfPath>> paths;
        {
            const std::lock_guard lock(r.mutex);
            if (r.kept.load() == 0) {
                r.retrying = false;
                return;
            }
            for (const auto& [name, path] : r.paths)
                if (path->keptCount.load() > 0)
                    paths.push_back(path);
        }
        for (const std::shared_ptr<HandlesOfPath>& path : paths) {
            const std::lock_guard lock(path->mutex);
            path->giveUpKept();
        }
    }
}

// Called with the registry's mutex held, once a handle is kept.
void startRetrying(Registry& r) {
    if (r.retrying)
        return;
    // The thread before has returned, or is about to: it touches nothing after it said so.
    if (r.retrier.joinable())
        r.retrier.join();
    try {
        r.retrier = std::thread(retryKept);
        r.retrying = true;
    } catch (const std::system_error&) {
        // No thread: the kept handles give up their locks at the process's next lock request.
    }
}

// The file that the layer above calls: it passes each call on to the system layer's file
// behind it.
struct Interposer {
    sqlite3_file base;
    SystemHandle* handle;
};

constexpr size_t slotsFor(size_t bytes) {
    return (bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
}

constexpr size_t kInterposerSlots = slotsFor(sizeof(Interposer));

thread_local int lastFailedCallError = 0;
thread_local bool lastFailedReadUnreadable = false;

bool failedWithIoError(int rc) {
    return ((rc & 0xFF) == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ) ||
           (rc & 0xFF) == SQLITE_CANTOPEN;
}

using Region = FailedCalls::Region;

bool overlap(const Region& a, const Region& b) {
    return a.offset < b.offset + b.length && b.offset < a.offset + a.length;
}

bool covers(const Region& outer, const Region& inner) {
    return outer.offset <= inner.offset &&
           inner.offset + inner.length <= outer.offset + outer.length;
}

// The parts of the process's files whose reads failed, by path, each until a read of all of it
// succeeds (a disk puts a sector that is written elsewhere; a network that dropped answers
// again). Kept beyond the handles, which a connection replaces after a failed read.
struct FailedReads {
    std::mutex mutex;
    std::map<std::string, std::vector<Region>> byPath;
    std::atomic<size_t> parts{0};
};
// The most parts kept of one file: the latest.
constexpr size_t kMostFailedPartsKept = 64;

// Never destroyed, like the registry.
FailedReads& failedReads() {
    static FailedReads* const reads = new FailedReads;
    return *reads;
}

// Whether a read of a part of the file `name` that overlaps `region` failed before; a first
// failure there is kept.
bool failedBefore(const std::string& name, const Region& region) {
    FailedReads& f = failedReads();
    const std::lock_guard lock(f.mutex);
    std::vector<Region>& parts = f.byPath[name];
    if (std::any_of(parts.begin(), parts.end(),
                    [&region](const Region& part) { return overlap(part, region); }))
        return true;
    if (parts.size() >= kMostFailedPartsKept)
        parts.erase(parts.begin());
    else
        f.parts.fetch_add(1);
    parts.push_back(region);
    return false;
}

// A read of `region` of the file `name` succeeded: the failed parts within it read again.
void readAgain(const std::string& name, const Region& region) {
    FailedReads& f = failedReads();
    if (f.parts.load(std::memory_order_relaxed) == 0)
        return;
    const std::lock_guard lock(f.mutex);
    const auto it = f.byPath.find(name);
    if (it == f.byPath.end())
        return;
    const size_t gone =
        std::erase_if(it->second, [&region](const Region& part) { return covers(region, part); });
    f.parts.fetch_sub(gone);
    if (it->second.empty())
        f.byPath.erase(it);
}

}  // namespace

int failedCallError() {
    return lastFailedCallError;
}

void forgetFailedCallError() {
    lastFailedCallError = 0;
    lastFailedReadUnreadable = false;
}

bool failedCallReadUnreadablePart() {
    return lastFailedReadUnreadable;
}

void noteFailedCall(sqlite3_file* file, int rc) {
    if (!failedWithIoError(rc))
        return;
    // The system layer keeps the error of the file's last failed call; errno may have been
    // changed by the calls it made after it.
    const int error = errno;
    int kept = 0;
    if (file && file->pMethods &&
        file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &kept) != SQLITE_OK)
        kept = 0;
    noteFailedCallError(kept != 0 ? kept : error);
}

void noteFailedCallError(int error) {
    lastFailedCallError = error;
    lastFailedReadUnreadable = false;
}

// The calls of the file that the layer above calls.
struct HandleCalls {
    static SystemHandle* of(sqlite3_file* file) {
        return reinterpret_cast<Interposer*>(file)->handle;
    }

    // Passes a call on to the system layer's file, with the path's calls held shared, after a
    // renewal under way on the path; a file that is not open (it could not be opened again)
    // answers `closed`, as does a call that needs the read lock that a renewal could not take
    // again for the handle (`needsLock`: a read, a lock request).
    template <typename Call>
    static int pass(sqlite3_file* file, int closed, Call&& call,
                    const FailedCalls::Region* read = nullptr, bool needsLock = false) {
        SystemHandle* h = of(file);
        std::shared_lock<std::shared_timed_mutex> calls;
        if (h->path_) {
            h->path_->letRenewalIn();
            if (!h->reopenIfClosed())
                return h->failedClosed(closed, read);
            calls = std::shared_lock(h->path_->calls);
        }
        // A renewal that could not open the file again may have closed it meanwhile.
        if (!h->open_.load())
            return h->failedClosed(closed, read);
        if (needsLock && h->lockLost_.load()) {
            h->noteFailure(read);
            noteFailedCallError(EIO);
            return closed;
        }
        const int rc = call(h->systemFile());
        if (failedWithIoError(rc)) {
            h->noteFailure(read);
            noteFailedCall(h->systemFile(), rc);
            if (read && h->path_ && failedBefore(h->name_, *read) && h->answersElsewhere(*read))
                lastFailedReadUnreadable = true;
        } else if (read && h->path_ && rc == SQLITE_OK) {
            readAgain(h->name_, *read);
        }
        return rc;
    }

    static int close(sqlite3_file* file) {
        of(file)->closeSystemFile();
        return SQLITE_OK;
    }
    static int read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
        const FailedCalls::Region region{offset, amount};
        return pass(
            file, SQLITE_IOERR_READ,
            [&](sqlite3_file* s) { return s->pMethods->xRead(s, buffer, amount, offset); }, &region,
            true);
    }
    static int write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
        return pass(file, SQLITE_IOERR_WRITE,
                    [&](sqlite3_file* s) { return s->pMethods->xWrite(s, data, amount, offset); });
    }
    static int truncate(sqlite3_file* file, sqlite3_int64 size) {
        return pass(file, SQLITE_IOERR_TRUNCATE,
                    [&](sqlite3_file* s) { return s->pMethods->xTruncate(s, size); });
    }
    static int sync(sqlite3_file* file, int flags) {
        return pass(file, SQLITE_IOERR_FSYNC,
                    [&](sqlite3_file* s) { return s->pMethods->xSync(s, flags); });
    }
    static int fileSize(sqlite3_file* file, sqlite3_int64* size) {
        return pass(file, SQLITE_IOERR_FSTAT,
                    [&](sqlite3_file* s) { return s->pMethods->xFileSize(s, size); });
    }
    static int lock(sqlite3_file* file, int level) {
        SystemHandle* h = of(file);
        return pass(
            file, SQLITE_IOERR_LOCK,
            [&](sqlite3_file* s) {
                const int rc = s->pMethods->xLock(s, level);
                if (rc == SQLITE_OK) {
                    if (h->level_.load() == SQLITE_LOCK_NONE)
                        h->lockedBy_.store(std::this_thread::get_id());
                    h->level_.store(level);
                }
                return rc;
            },
            nullptr, true);
    }
    static int unlock(sqlite3_file* file, int level) {
        SystemHandle* h = of(file);
        // A file that is not open holds no lock.
        const int rc = pass(file, SQLITE_OK, [&](sqlite3_file* s) {
            const int rc = s->pMethods->xUnlock(s, level);
            if (rc == SQLITE_OK)
                h->level_.store(std::min(h->level_.load(), level));
            // SQLite gives up the read lock that a renewal could not take again.
            if (level == SQLITE_LOCK_NONE)
                h->lockLost_.store(false);
            return rc;
        });
        // A request that waits for the renewal learns that a lock is gone.
        if (level == SQLITE_LOCK_NONE && h->path_ && h->path_->keptCount.load() > 0) {
            { const std::lock_guard lock(h->path_->mutex); }
            h->path_->changed.notify_all();
        }
        return rc;
    }
    static int checkReservedLock(sqlite3_file* file, int* reserved) {
        return pass(file, SQLITE_IOERR_CHECKRESERVEDLOCK,
                    [&](sqlite3_file* s) { return s->pMethods->xCheckReservedLock(s, reserved); });
    }
    static int fileControl(sqlite3_file* file, int op, void* argument) {
        if (op == kRenewalWaitsControl) {
            const SystemHandle* h = of(file);
            *static_cast<sqlite3_int64*>(argument) =
                h->path_ ? static_cast<sqlite3_int64>(h->path_->renewalWaits.load()) : 0;
            return SQLITE_OK;
        }
        if (op == kKeptLockControl) {
            const SystemHandle* h = of(file);
            *static_cast<int*>(argument) = h->path_ && h->path_->keptCount.load() > 0 ? 1 : 0;
            return SQLITE_OK;
        }
        if (op == kFailedCallsControl) {
            SystemHandle* h = of(file);
            const std::lock_guard lock(h->failuresMutex_);
            *static_cast<FailedCalls*>(argument) = h->failures_;
            return SQLITE_OK;
        }
        return pass(file, SQLITE_IOERR,
                    [&](sqlite3_file* s) { return s->pMethods->xFileControl(s, op, argument); });
    }
    static int sectorSize(sqlite3_file* file) {
        return pass(file, 4096, [](sqlite3_file* s) { return s->pMethods->xSectorSize(s); });
    }
    static int deviceCharacteristics(sqlite3_file* file) {
        return pass(file, 0,
                    [](sqlite3_file* s) { return s->pMethods->xDeviceCharacteristics(s); });
    }
};

namespace {

// Version 1: the files of the layer above are never mapped into memory and have no shared
// memory (see page_prefetch.h), so the calls of later versions are never made.
const sqlite3_io_methods interposerMethods = {
    1,
    HandleCalls::close,
    HandleCalls::read,
    HandleCalls::write,
    HandleCalls::truncate,
    HandleCalls::sync,
    HandleCalls::fileSize,
    HandleCalls::lock,
    HandleCalls::unlock,
    HandleCalls::checkReservedLock,
    HandleCalls::fileControl,
    HandleCalls::sectorSize,
    HandleCalls::deviceCharacteristics,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace

void HandlesOfPath::forgetKept() {
    registry().kept.fetch_sub(static_cast<int>(kept.size()));
    keptCount.store(0);
    kept.clear();
    refusedSince = {};
    changed.notify_all();
}

bool HandlesOfPath::renewalDue() const {
    return !kept.empty() && refusedSince != HandleClock::time_point{} &&
           HandleClock::now() - refusedSince >= kRenewAfter;
}

bool HandlesOfPath::writerLocked(std::optional<std::thread::id> thread) const {
    return std::any_of(handles.begin(), handles.end(), [thread](const SystemHandle* handle) {
        return handle->open_.load() && handle->level_.load() > SQLITE_LOCK_SHARED &&
               (!thread || handle->lockedBy_.load() == *thread);
    });
}

void HandlesOfPath::letRenewalIn() {
    if (renewing.load()) {
        const std::lock_guard wait(mutex);
    }
}

void HandlesOfPath::renew() {
    if (writerLocked())
        return;
    renewing.store(true);
    struct Done {
        std::atomic<bool>& renewing;
        ~Done() { renewing.store(false); }
    } done{renewing};
    std::unique_lock lock(calls, std::defer_lock);
    if (!lock.try_lock_for(kRenewWait) || writerLocked())
        return;
    std::vector<SystemHandle*> readers;
    for (SystemHandle* handle : handles)
        if (handle->open_.load() && handle->level_.load() == SQLITE_LOCK_SHARED)
            readers.push_back(handle);
    // The version the readers read the file in.
    SystemHandle::Version before{};
    if (!readers.empty() && !readers.front()->readVersion(before))
        return;
    for (SystemHandle* handle : handles)
        handle->closeSystemFile();
    forgetKept();
    // The readers' read lock is back before the other handles are opened.
    int outFlags = 0;
    bool asBefore = true;
    for (SystemHandle* reader : readers)
        asBefore =
            reader->openSystemFile(&outFlags) == SQLITE_OK && reader->takeReadLock() && asBefore;
    SystemHandle::Version now{};
    asBefore =
        asBefore && (readers.empty() || (readers.front()->readVersion(now) && now == before));
    for (SystemHandle* reader : readers)
        if (!asBefore)
            reader->loseReadLock();
    for (SystemHandle* handle : handles)
        if (std::find(readers.begin(), readers.end(), handle) == readers.end())
            handle->openSystemFile(&outFlags);
    renewals.fetch_add(1);
}

void HandlesOfPath::giveUpKept() {
    for (auto it = kept.begin(); it != kept.end();) {
        sqlite3_file* file = (*it)->systemFile();
        if (file->pMethods->xUnlock(file, SQLITE_LOCK_NONE) != SQLITE_OK) {
            ++it;
            continue;
        }
        it = kept.erase(it);
        keptCount.fetch_sub(1);
        registry().kept.fetch_sub(1);
        if (kept.empty())
            changed.notify_all();
    }
    if (kept.empty() || !answers(name)) {
        refusedSince = {};
        return;
    }
    const auto now = HandleClock::now();
    if (refusedSince == HandleClock::time_point{})
        refusedSince = now;
    else if (now - refusedSince >= kRenewAfter)
        renew();
}

void SystemHandle::noteFailure(const FailedCalls::Region* read) {
    const std::lock_guard lock(failuresMutex_);
    if (read && failures_.reads.size() < FailedCalls::kMostReadsKept)
        failures_.reads.push_back(*read);
    else
        ++failures_.others;
}

bool SystemHandle::answersElsewhere(const FailedCalls::Region& failed) {
    // The file's first bytes, or where the failed read began there, the first bytes of the
    // page after the part it read (whatever the page size, at most SQLite's largest).
    constexpr int kProbe = 100;
    constexpr sqlite3_int64 kPage = 65536;
    const sqlite3_int64 at =
        failed.offset >= kProbe ? 0 : (failed.offset + failed.length + kPage - 1) / kPage * kPage;
    char bytes[kProbe];
    sqlite3_file* file = systemFile();
    const int rc = file->pMethods->xRead(file, bytes, kProbe, at);
    return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

bool SystemHandle::readVersion(Version& version) {
    sqlite3_file* file = systemFile();
    return open_.load() &&
           file->pMethods->xRead(file, version.data(), static_cast<int>(version.size()),
                                 kHandleVersionOffset) == SQLITE_OK;
}

bool SystemHandle::takeReadLock() {
    sqlite3_file* file = systemFile();
    if (!open_.load() || file->pMethods->xLock(file, SQLITE_LOCK_SHARED) != SQLITE_OK)
        return false;
    level_.store(SQLITE_LOCK_SHARED);
    return true;
}

void SystemHandle::loseReadLock() {
    if (open_.load() && level_.load() != SQLITE_LOCK_NONE)
        systemFile()->pMethods->xUnlock(systemFile(), SQLITE_LOCK_NONE);
    level_.store(SQLITE_LOCK_NONE);
    lockLost_.store(true);
}

sqlite3_file* SystemHandle::systemFile() {
    return reinterpret_cast<sqlite3_file*>(memory_.data() + kInterposerSlots);
}

int SystemHandle::openSystemFile(int* outFlags) {
    sqlite3_file* file = systemFile();
    file->pMethods = nullptr;
    int rc = system_->xOpen(system_, given_, file, flags_, outFlags);
    const int error = errno;
    // The system layer closes nothing whose open failed, also where it gave it methods.
    if (rc != SQLITE_OK && file->pMethods)
        file->pMethods->xClose(file);
    if (rc == SQLITE_OK && openedOnce_ && (*outFlags & SQLITE_OPEN_READONLY) &&
        !(firstOutFlags_ & SQLITE_OPEN_READONLY)) {
        // Every write through it would fail until the connection opened the file anew.
        file->pMethods->xClose(file);
        rc = SQLITE_CANTOPEN;
        openError_.store(EIO);
    } else if (rc != SQLITE_OK) {
        openError_.store(error != 0 ? error : EIO);
    } else if (!openedOnce_) {
        firstOutFlags_ = *outFlags;
        openedOnce_ = true;
    }
    open_.store(rc == SQLITE_OK);
    level_ = SQLITE_LOCK_NONE;
    return rc;
}

int SystemHandle::failedClosed(int closed, const FailedCalls::Region* read) {
    if (failedWithIoError(closed)) {
        noteFailure(read);
        noteFailedCallError(openError_.load());
    }
    return closed;
}

void SystemHandle::closeSystemFile() {
    if (open_.exchange(false))
        systemFile()->pMethods->xClose(systemFile());
}

bool SystemHandle::reopenIfClosed() {
    if (open_.load() || !path_)
        return open_.load();
    {
        const std::lock_guard lock(path_->mutex);
        int outFlags = 0;
        if (open_.load() || openSystemFile(&outFlags) == SQLITE_OK)
            return true;
    }
    reachLayerMoment(LayerMoment::ReopenFailed);
    return false;
}

std::unique_ptr<SystemHandle> SystemHandle::open(sqlite3_vfs* system, const char* name, int flags,
                                                 int* outFlags, int& rc) {
    std::unique_ptr<SystemHandle> handle(new SystemHandle);
    handle->system_ = system;
    handle->flags_ = flags;
    handle->memory_.resize(kInterposerSlots + slotsFor(static_cast<size_t>(system->szOsFile)));
    auto* interposer = reinterpret_cast<Interposer*>(handle->memory_.data());
    interposer->base.pMethods = nullptr;
    interposer->handle = handle.get();
    if (name && !(flags & SQLITE_OPEN_URI)) {
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        std::shared_ptr<HandlesOfPath>& path = r.paths[name];
        if (!path) {
            path = std::make_shared<HandlesOfPath>();
            path->name = name;
        }
        handle->path_ = path;
        handle->name_ = name;
    }
    handle->given_ = handle->path_ ? handle->name_.c_str() : name;
    std::unique_lock<std::mutex> opening;
    if (handle->path_)
        opening = std::unique_lock(handle->path_->mutex);
    rc = handle->openSystemFile(outFlags);
    if (rc != SQLITE_OK)
        return nullptr;
    interposer->base.pMethods = &interposerMethods;
    if (handle->path_)
        handle->path_->handles.push_back(handle.get());
    return handle;
}

SystemHandle::~SystemHandle() {
    closeSystemFile();
}

void SystemHandle::close(std::unique_ptr<SystemHandle> handle) {
    if (!handle)
        return;
    const std::shared_ptr<HandlesOfPath> path = handle->path_;
    if (!path) {
        handle.reset();
        return;
    }
    const std::string name = handle->name_;
    Registry& r = registry();
    const std::lock_guard lock(path->mutex);
    std::erase(path->handles, handle.get());
    // No renewal runs meanwhile: it holds the path's mutex.
    sqlite3_file* file = handle->systemFile();
    const bool unlocked =
        !handle->open_.load() || file->pMethods->xUnlock(file, SQLITE_LOCK_NONE) == SQLITE_OK;
    if (!unlocked && !path->handles.empty()) {
        path->kept.push_back(std::move(handle));
        path->keptCount.fetch_add(1);
        const std::lock_guard registryLock(r.mutex);
        r.kept.fetch_add(1);
        startRetrying(r);
        return;
    }
    handle.reset();
    if (!path->handles.empty())
        return;
    // The last handle of the process on the file: with the kept ones the system layer closes
    // every descriptor of the file, and the locks end with them.
    path->forgetKept();
    // The path is forgotten unless a handle is being opened on it.
    const std::lock_guard registryLock(r.mutex);
    if (const auto it = r.paths.find(name);
        it != r.paths.end() && it->second == path && path.use_count() == 2)
        r.paths.erase(it);
}

void SystemHandle::beforeLock() {
    if (!path_)
        return;
    // Where the lock that the share kept went with a renewal since this handle's request met it
    // (it held the other workstations out while the share answered), they ask first.
    const std::uint64_t renewals = path_->renewals.load();
    const bool renewedSince = metKept_ && renewals != renewalsMet_;
    if (path_->keptCount.load() == 0) {
        metKept_ = false;
        if (renewedSince && level_.load() == SQLITE_LOCK_NONE)
            letOthersWriteFirst();
        return;
    }
    metKept_ = true;
    renewalsMet_ = renewals;
    std::unique_lock lock(path_->mutex);
    path_->giveUpKept();
    // A renewal that is due comes before a new lock: the request waits for it, at most as long
    // again, while the handles that hold locks go on (a read lets it in between two of its
    // calls, a writer's lock keeps it out until the writer ends). A request to write, from a
    // handle that holds a lock already, waits too; a thread that holds a writer's lock on the
    // file itself would wait on itself.
    if (level_.load() <= SQLITE_LOCK_SHARED && path_->renewalDue() &&
        !path_->writerLocked(std::this_thread::get_id())) {
        path_->renewalWaits.fetch_add(1);
        const auto until = HandleClock::now() + kRenewAfter;
        while (path_->renewalDue() && HandleClock::now() < until) {
            path_->changed.wait_until(lock, std::min(until, HandleClock::now() + kRetryPause));
            path_->giveUpKept();
        }
    }
    if (path_->renewals.load() != renewals && level_.load() == SQLITE_LOCK_NONE) {
        metKept_ = false;
        lock.unlock();
        letOthersWriteFirst();
    }
}

void SystemHandle::letOthersWriteFirst() {
    // The other workstations that the lock kept waiting ask first. One that
    // waited to write asks again within a few milliseconds and takes the writer's lock; its
    // commit then needs every read lock gone, so this request waits until it is over (at most
    // as long as the renewal could be waited for), rather than take a read lock that would hold
    // the commit up for as long as this connection's read takes.
    const auto until = HandleClock::now() + kRenewAfter;
    std::this_thread::sleep_for(kRetryPause);
    while (HandleClock::now() < until) {
        int reserved = 0;
        {
            const std::shared_lock calls(path_->calls);
            sqlite3_file* file = systemFile();
            if (!open_.load() || file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK ||
                !reserved)
                return;
        }
        std::this_thread::sleep_for(kRetryPause / 4);
    }
}

}  // namespace db

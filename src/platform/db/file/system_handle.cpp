#include "platform/db/file/system_handle.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace db {

// The handles of the process on one path: those open, and those kept because their lock
// could not be given up. The mutex orders the opens and closes on the path, so that no
// handle is opened between a close and the system layer's closing of the descriptors.
struct HandlesOfPath {
    std::mutex mutex;
    int open = 0;  // handles open on the path, the kept ones not counted
    std::vector<std::unique_ptr<SystemHandle>> kept;
    std::atomic<int> keptCount{0};
};

namespace {

// How often a kept handle tries to give up its lock while no handle of the process asks for
// one.
constexpr std::chrono::milliseconds kRetryPause{20};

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

// Gives up the locks of the handles kept on a path where the share takes it now, and closes
// those handles. Called with the path's mutex held.
void giveUpKept(HandlesOfPath& path) {
    for (auto it = path.kept.begin(); it != path.kept.end();) {
        sqlite3_file* file = (*it)->file();
        if (file->pMethods->xUnlock(file, SQLITE_LOCK_NONE) != SQLITE_OK) {
            ++it;
            continue;
        }
        it = path.kept.erase(it);
        path.keptCount.fetch_sub(1);
        registry().kept.fetch_sub(1);
    }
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
            giveUpKept(*path);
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

}  // namespace

std::unique_ptr<SystemHandle> SystemHandle::open(sqlite3_vfs* system, const char* name, int flags,
                                                 int* outFlags, int& rc) {
    std::unique_ptr<SystemHandle> handle(new SystemHandle);
    handle->memory_.resize((static_cast<size_t>(system->szOsFile) + sizeof(std::max_align_t) - 1) /
                           sizeof(std::max_align_t));
    handle->file()->pMethods = nullptr;
    const char* given = name;
    if (name && !(flags & SQLITE_OPEN_URI)) {
        handle->name_ = name;
        given = handle->name_.c_str();
        Registry& r = registry();
        const std::lock_guard lock(r.mutex);
        std::shared_ptr<HandlesOfPath>& path = r.paths[handle->name_];
        if (!path)
            path = std::make_shared<HandlesOfPath>();
        handle->path_ = path;
    }
    std::unique_lock<std::mutex> opening;
    if (handle->path_)
        opening = std::unique_lock(handle->path_->mutex);
    rc = system->xOpen(system, given, handle->file(), flags, outFlags);
    if (rc != SQLITE_OK) {
        // The system layer closes nothing whose open failed, also where it gave it methods.
        if (handle->file()->pMethods)
            handle->file()->pMethods->xClose(handle->file());
        return nullptr;
    }
    handle->open_ = true;
    if (handle->path_)
        ++handle->path_->open;
    return handle;
}

SystemHandle::~SystemHandle() {
    if (open_)
        file()->pMethods->xClose(file());
}

void SystemHandle::close(std::unique_ptr<SystemHandle> handle) {
    if (!handle)
        return;
    sqlite3_file* file = handle->file();
    const bool unlocked = file->pMethods->xUnlock(file, SQLITE_LOCK_NONE) == SQLITE_OK;
    const std::shared_ptr<HandlesOfPath> path = handle->path_;
    if (!path)
        return;
    const std::string name = handle->name_;
    Registry& r = registry();
    const std::lock_guard lock(path->mutex);
    --path->open;
    if (!unlocked && path->open > 0) {
        path->kept.push_back(std::move(handle));
        path->keptCount.fetch_add(1);
        const std::lock_guard registryLock(r.mutex);
        r.kept.fetch_add(1);
        startRetrying(r);
        return;
    }
    handle.reset();
    if (path->open > 0)
        return;
    // The last handle of the process on the file: with the kept ones the system layer closes
    // every descriptor of the file, and the locks end with them.
    r.kept.fetch_sub(static_cast<int>(path->kept.size()));
    path->keptCount.store(0);
    path->kept.clear();
    // The path is forgotten unless a handle is being opened on it.
    const std::lock_guard registryLock(r.mutex);
    if (const auto it = r.paths.find(name);
        it != r.paths.end() && it->second == path && path.use_count() == 2)
        r.paths.erase(it);
}

void SystemHandle::beforeLock() {
    if (!path_ || path_->keptCount.load() == 0)
        return;
    const std::lock_guard lock(path_->mutex);
    giveUpKept(*path_);
}

}  // namespace db

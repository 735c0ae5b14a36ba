#include "platform/db/page_prefetch.h"

#include "platform/db/wrapped_file.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace db {

namespace {

// Where SQLite keeps the file's change counter, which every write transaction raises and
// which it reads whenever it takes the shared lock again.
constexpr sqlite3_int64 kCounterOffset = 24;
constexpr int kCounterSize = 16;
// The pages noted for the next fetch (a day plan's refresh reads about 20, a booking about
// 30, 20 of them each time), and the reads under way at once.
constexpr size_t kLargestFetch = 64;
constexpr size_t kParallelReads = 8;
// Reads taking less than this on average are not worth fetching ahead.
constexpr double kSlowReadMicroseconds = 100;

struct Page {
    sqlite3_int64 offset;
    int size;
};

struct Prefetch {
    // The pages SQLite read since the file last changed, in the order first read, and
    // those it read between the two changes before.
    std::vector<Page> wanted;
    std::unordered_set<sqlite3_int64> wantedOffsets;
    std::unordered_set<sqlite3_int64> wantedBefore;
    // Pages to fetch at the next read, and those fetched under the lock now held and not
    // asked for yet.
    std::vector<Page> due;
    std::unordered_map<sqlite3_int64, std::string> fetched;
    std::array<char, kCounterSize> counter{};
    bool counterKnown = false;
    double readMicroseconds = 0;  // running mean of one read
};

struct PrefetchingFile {
    WrappedFile wrapped;
    Prefetch* state;
};
static_assert(sizeof(PrefetchingFile) % alignof(sqlite3_int64) == 0);

PrefetchingFile* prefetchingOf(sqlite3_file* file) {
    return reinterpret_cast<PrefetchingFile*>(file);
}

int timedRead(PrefetchingFile* p, void* buffer, int amount, sqlite3_int64 offset) {
    const auto start = std::chrono::steady_clock::now();
    const int rc = p->wrapped.file->pMethods->xRead(p->wrapped.file, buffer, amount, offset);
    const double micro =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    p->state->readMicroseconds += (micro - p->state->readMicroseconds) / 8;
    return rc;
}

void note(Prefetch& s, sqlite3_int64 offset, int amount) {
    if (s.wanted.size() < kLargestFetch && s.wantedOffsets.insert(offset).second)
        s.wanted.push_back({offset, amount});
}

// The file has changed: the pages read after each of the last two changes (the roots and
// branches of the tables and indexes a view goes through, the rows of a day shown again)
// are due to be read again, and noting starts over with what SQLite asks for now. A page
// read only once (a row looked up once) is not fetched: where the share answers one read
// at a time, fetching it would cost as much as reading it and be wasted.
void noteChange(Prefetch& s) {
    s.due.clear();
    s.fetched.clear();
    if (s.readMicroseconds >= kSlowReadMicroseconds) {
        for (const Page& page : s.wanted)
            if (s.wantedBefore.count(page.offset))
                s.due.push_back(page);
    }
    s.wanted.clear();
    s.wantedBefore.swap(s.wantedOffsets);
    s.wantedOffsets.clear();
}

// The pages due that SQLite has not read yet are read in parallel.
void fetchDue(PrefetchingFile* p) {
    Prefetch& s = *p->state;
    std::vector<Page> pages;
    for (const Page& page : s.due)
        if (!s.wantedOffsets.count(page.offset))
            pages.push_back(page);
    s.due.clear();
    std::vector<std::string> data(pages.size());
    std::vector<int> results(pages.size(), SQLITE_ERROR);
    std::atomic<size_t> next{0};
    // The system layer reads with pread, which several threads may call on one descriptor.
    auto work = [&] {
        for (size_t i = next++; i < pages.size(); i = next++) {
            data[i].resize(static_cast<size_t>(pages[i].size));
            results[i] = p->wrapped.file->pMethods->xRead(p->wrapped.file, data[i].data(),
                                                          pages[i].size, pages[i].offset);
        }
    };
    std::vector<std::thread> helpers;
    try {
        while (helpers.size() + 1 < std::min(kParallelReads, pages.size()))
            helpers.emplace_back(work);
    } catch (const std::system_error&) {
        // Fewer threads: this one reads what they would have.
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    for (size_t i = 0; i < pages.size(); ++i)
        if (results[i] == SQLITE_OK)
            s.fetched.emplace(pages[i].offset, std::move(data[i]));
}

int prefetchingClose(sqlite3_file* file) {
    PrefetchingFile* p = prefetchingOf(file);
    const int rc = p->wrapped.file->pMethods->xClose(p->wrapped.file);
    delete p->state;
    p->state = nullptr;
    return rc;
}

int prefetchingRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    PrefetchingFile* p = prefetchingOf(file);
    Prefetch& s = *p->state;
    if (offset == kCounterOffset && amount == kCounterSize) {
        const int rc = timedRead(p, buffer, amount, offset);
        if (rc != SQLITE_OK)
            return rc;
        const bool changed =
            s.counterKnown && std::memcmp(s.counter.data(), buffer, kCounterSize) != 0;
        std::memcpy(s.counter.data(), buffer, kCounterSize);
        s.counterKnown = true;
        if (changed)
            noteChange(s);
        return rc;
    }
    // SQLite reads the first page before it asks for the lock of a writer: the fetch waits
    // for the next.
    if (!s.due.empty() && offset != 0)
        fetchDue(p);
    if (const auto it = s.fetched.find(offset);
        it != s.fetched.end() && it->second.size() == static_cast<size_t>(amount)) {
        std::memcpy(buffer, it->second.data(), it->second.size());
        s.fetched.erase(it);
        note(s, offset, amount);
        return SQLITE_OK;
    }
    const int rc = timedRead(p, buffer, amount, offset);
    if (rc == SQLITE_OK)
        note(s, offset, amount);
    return rc;
}

int prefetchingWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    PrefetchingFile* p = prefetchingOf(file);
    Prefetch& s = *p->state;
    s.fetched.clear();
    const int rc = p->wrapped.file->pMethods->xWrite(p->wrapped.file, data, amount, offset);
    // A commit of this connection writes the first page with the raised counter; SQLite
    // keeps its pages then.
    if (offset <= kCounterOffset && offset + amount >= kCounterOffset + kCounterSize) {
        std::memcpy(s.counter.data(), static_cast<const char*>(data) + (kCounterOffset - offset),
                    kCounterSize);
        s.counterKnown = rc == SQLITE_OK;
    }
    return rc;
}

int prefetchingTruncate(sqlite3_file* file, sqlite3_int64 size) {
    PrefetchingFile* p = prefetchingOf(file);
    p->state->fetched.clear();
    return p->wrapped.file->pMethods->xTruncate(p->wrapped.file, size);
}

// What was fetched is only sure to be the file's content while a lock is held.
int prefetchingUnlock(sqlite3_file* file, int level) {
    PrefetchingFile* p = prefetchingOf(file);
    if (level == SQLITE_LOCK_NONE) {
        p->state->due.clear();
        p->state->fetched.clear();
    }
    return p->wrapped.file->pMethods->xUnlock(p->wrapped.file, level);
}

// Version 1: the file is never mapped into memory (on a share every page a mapping touches
// is a read of its own) and has no shared memory for a write-ahead log, which a network
// share can't keep either.
const sqlite3_io_methods prefetchingMethods = {
    1,
    prefetchingClose,
    prefetchingRead,
    prefetchingWrite,
    prefetchingTruncate,
    forwardSync,
    forwardFileSize,
    forwardLock,
    prefetchingUnlock,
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

}  // namespace

int openPrefetchingDatabase(sqlite3_vfs* system, sqlite3_filename name, sqlite3_file* file,
                            int flags, int* outFlags) {
    const int rc = openBehind(system, name, file, prefetchingWrapperSize(), flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    PrefetchingFile* p = prefetchingOf(file);
    p->state = new Prefetch;
    p->wrapped.base.pMethods = &prefetchingMethods;
    return SQLITE_OK;
}

int prefetchingWrapperSize() {
    return static_cast<int>(sizeof(PrefetchingFile));
}

}  // namespace db

#include "platform/db/page_prefetch.h"

#include "platform/db/parallel_calls.h"
#include "platform/db/wrapped_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <string>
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
// Reads taking less than this on average are not worth fetching ahead, nor writes worth
// gathering.
constexpr double kSlowReadMicroseconds = 100;
// The pages of a commit written at once (a booking writes about a dozen), and the most
// gathered before they are written.
constexpr size_t kParallelWrites = 16;
constexpr size_t kLargestGathering = 4 * 1024 * 1024;

struct Page {
    sqlite3_int64 offset;
    int size;
};

struct PendingWrite {
    sqlite3_int64 offset;
    std::string data;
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
    // Writes not handed on yet, none overlapping another, and their bytes.
    std::vector<PendingWrite> pending;
    size_t pendingBytes = 0;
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
    // The system layer reads with pread, which several threads may call on one descriptor.
    callInParallel(pages.size(), kParallelReads, [&](size_t i) {
        data[i].resize(static_cast<size_t>(pages[i].size));
        results[i] = p->wrapped.file->pMethods->xRead(p->wrapped.file, data[i].data(),
                                                      pages[i].size, pages[i].offset);
    });
    for (size_t i = 0; i < pages.size(); ++i)
        if (results[i] == SQLITE_OK)
            s.fetched.emplace(pages[i].offset, std::move(data[i]));
}

// The writes gathered are handed on in the order of their place in the file, those that
// continue one another as one write as far as the system layer takes one.
int handOn(PrefetchingFile* p) {
    Prefetch& s = *p->state;
    if (s.pending.empty())
        return SQLITE_OK;
    std::sort(s.pending.begin(), s.pending.end(),
              [](const PendingWrite& a, const PendingWrite& b) { return a.offset < b.offset; });
    int rc = SQLITE_OK;
    for (size_t i = 0; i < s.pending.size() && rc == SQLITE_OK;) {
        std::string run = std::move(s.pending[i].data);
        const sqlite3_int64 at = s.pending[i].offset;
        for (++i; i < s.pending.size() &&
                  s.pending[i].offset == at + static_cast<sqlite3_int64>(run.size()) &&
                  run.size() + s.pending[i].data.size() <= size_t{kLargestSystemWrite};
             ++i)
            run += s.pending[i].data;
        rc = p->wrapped.file->pMethods->xWrite(p->wrapped.file, run.data(),
                                               static_cast<int>(run.size()), at);
    }
    s.pending.clear();
    s.pendingBytes = 0;
    // The counter noted at the write may not have reached the file.
    if (rc != SQLITE_OK)
        s.counterKnown = false;
    return rc;
}

bool overlapsPending(const Prefetch& s, sqlite3_int64 offset, int amount) {
    for (const PendingWrite& write : s.pending)
        if (offset < write.offset + static_cast<sqlite3_int64>(write.data.size()) &&
            write.offset < offset + amount)
            return true;
    return false;
}

int prefetchingClose(sqlite3_file* file) {
    PrefetchingFile* p = prefetchingOf(file);
    const int handed = handOn(p);
    const int rc = p->wrapped.file->pMethods->xClose(p->wrapped.file);
    delete p->state;
    p->state = nullptr;
    return handed != SQLITE_OK ? handed : rc;
}

int prefetchingRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    PrefetchingFile* p = prefetchingOf(file);
    Prefetch& s = *p->state;
    if (overlapsPending(s, offset, amount)) {
        if (const int rc = handOn(p); rc != SQLITE_OK)
            return rc;
    }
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

// On a slow file the pages SQLite writes one after the other are gathered and handed on
// together at its next call of another kind: at the latest when it syncs the file (or, with
// syncs turned off, tells the file it would), before the journal is deleted, so that a
// failed write fails the commit as it would have at once.
int prefetchingWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    PrefetchingFile* p = prefetchingOf(file);
    Prefetch& s = *p->state;
    s.fetched.clear();
    int rc = SQLITE_OK;
    if (s.readMicroseconds < kSlowReadMicroseconds) {
        rc = handOn(p);
        if (rc == SQLITE_OK)
            rc = p->wrapped.file->pMethods->xWrite(p->wrapped.file, data, amount, offset);
    } else {
        if (overlapsPending(s, offset, amount) ||
            s.pendingBytes + static_cast<size_t>(amount) > kLargestGathering)
            rc = handOn(p);
        if (rc == SQLITE_OK) {
            s.pending.push_back(
                {offset, std::string(static_cast<const char*>(data), static_cast<size_t>(amount))});
            s.pendingBytes += static_cast<size_t>(amount);
        }
    }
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
    if (const int rc = handOn(p); rc != SQLITE_OK)
        return rc;
    return p->wrapped.file->pMethods->xTruncate(p->wrapped.file, size);
}

// Every call but a read and a write hands on the writes gathered first.
int prefetchingSync(sqlite3_file* file, int flags) {
    if (const int rc = handOn(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardSync(file, flags);
}

int prefetchingFileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (const int rc = handOn(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardFileSize(file, size);
}

int prefetchingLock(sqlite3_file* file, int level) {
    if (const int rc = handOn(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardLock(file, level);
}

int prefetchingCheckReservedLock(sqlite3_file* file, int* reserved) {
    if (const int rc = handOn(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardCheckReservedLock(file, reserved);
}

int prefetchingFileControl(sqlite3_file* file, int op, void* argument) {
    if (const int rc = handOn(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardFileControl(file, op, argument);
}

// What was fetched is only sure to be the file's content while a lock is held.
int prefetchingUnlock(sqlite3_file* file, int level) {
    PrefetchingFile* p = prefetchingOf(file);
    const int handed = handOn(p);
    if (level == SQLITE_LOCK_NONE) {
        p->state->due.clear();
        p->state->fetched.clear();
    }
    const int rc = p->wrapped.file->pMethods->xUnlock(p->wrapped.file, level);
    return handed != SQLITE_OK ? handed : rc;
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
    prefetchingSync,
    prefetchingFileSize,
    prefetchingLock,
    prefetchingUnlock,
    prefetchingCheckReservedLock,
    prefetchingFileControl,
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

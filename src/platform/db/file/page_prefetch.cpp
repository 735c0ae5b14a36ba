#include "platform/db/file/page_prefetch.h"

#include "platform/db/file/change_record.h"
#include "platform/db/file/journal_deletion.h"
#include "platform/db/file/parallel_calls.h"
#include "platform/db/file/read_substitute.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/file/wrapped_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace db {

namespace {

// Where SQLite keeps the file's change counter, which every write transaction raises and
// which it reads whenever it takes the shared lock again.
constexpr sqlite3_int64 kCounterOffset = 24;
constexpr int kCounterSize = 16;
// The bytes read with it, up to the end of the mark: one read gives both.
constexpr int kVersionAndMarkSize = static_cast<int>(kMarkOffset + 4 - kCounterOffset);
// The pages noted for the next fetch (a day plan's refresh reads about 20, a booking about
// 30, 20 of them each time), and the reads under way at once.
constexpr size_t kLargestFetch = 64;
constexpr size_t kParallelReads = 16;
// Reads taking less than this are not worth fetching ahead, nor writes worth gathering. A
// file is slow when each of its last kSlowReadsInARow reads took this long: a share answers
// no read sooner, a local file nearly every read in a few microseconds. A read that came
// late because the machine was busy (another program ran meanwhile) is one in a row of
// quick ones, so it does not make a local file a share.
constexpr double kSlowReadMicroseconds = 100;
constexpr int kSlowReadsInARow = 4;
constexpr unsigned kAllSlow = (1u << kSlowReadsInARow) - 1;
// The most bytes of pages kept across other workstations' commits.
constexpr size_t kLargestKept = 32 * 1024 * 1024;

std::atomic<LayerHook> layerHook{nullptr};

void reach(LayerMoment moment) {
    if (const LayerHook hook = layerHook.load(std::memory_order_acquire))
        hook(moment);
}

struct Page {
    sqlite3_int64 offset;
    int size;
};

struct PendingWrite {
    sqlite3_int64 offset;
    std::string data;
};

// Pages being read on other threads while SQLite goes on (asks for the lock of a writer).
struct FetchUnderWay {
    std::vector<Page> pages;
    std::vector<std::string> data;
    std::vector<int> results;
    std::optional<CallsUnderWay> calls;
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
    std::unique_ptr<FetchUnderWay> fetching;
    std::array<char, kCounterSize> counter{};
    bool counterKnown = false;
    // The last reads, a bit each (the latest lowest), set where one was slow.
    unsigned slowReads = 0;
    // Writes not handed on yet, none overlapping another, and their bytes.
    std::vector<PendingWrite> pending;
    size_t pendingBytes = 0;
    // The result of a write that failed in the transaction under way (see failWrites).
    int failure = SQLITE_OK;

    // The lock SQLite holds, and whether the file's version was read under it; the version
    // last read or written.
    int lockLevel = SQLITE_LOCK_NONE;
    bool versionRead = false;
    FileVersion version{};
    bool changedBefore = false;  // the version read under the last lock was another
    // The mark of the first page in that version, once read or written.
    bool markKnown = false;
    std::array<char, 4> mark{};

    // Copies of the pages read or written, all of one size, as they are in the file in
    // `keptVersion`. After the file changed they are used only once the records of the
    // commits since have named the pages changed and the first page read again holds the
    // mark they lead to (`trusted`).
    std::unordered_map<sqlite3_int64, std::string> kept;
    size_t keptBytes = 0;
    int keptPageSize = 0;
    FileVersion keptVersion{};
    bool trusted = true;
    std::array<char, 4> expectedMark{};

    // The write transaction under way: begun with the lock of a writer, the state it
    // began from, the pages written, and the state the first page written leaves. Once
    // it has ended, its record, until the connection asks for it to be written.
    bool writing = false;
    bool recordable = false;
    FileState before;
    bool afterKnown = false;
    FileState after;
    int writtenPageSize = 0;
    std::unordered_set<sqlite3_int64> written;
    std::optional<ChangeRecord> finished;
    // How the last write transaction ended where its commit was reported failed (see
    // kCommitEndedControl); cleared by the next lock.
    CommitEnd commitEnd = kCommitFailed;
    // A release of a lock failed since kLockLeftControl was last asked.
    bool lockLeft = false;

    // What answers a read that failed, for the write transaction under way (read_substitute.h).
    const ReadSubstitute* substitute = nullptr;

    std::string path;                      // of the database file
    int recordFd = -1;                     // the file of change records beside it, once opened
    std::unique_ptr<SystemHandle> system;  // the system layer's file behind this one
};

struct PrefetchingFile {
    WrappedFile wrapped;
    Prefetch* state;
};
static_assert(sizeof(PrefetchingFile) % alignof(sqlite3_int64) == 0);

PrefetchingFile* prefetchingOf(sqlite3_file* file) {
    return reinterpret_cast<PrefetchingFile*>(file);
}

// A read that failed with EIO is told as a failed read (forwardRead), unless a substitute
// answers it.
int timedRead(PrefetchingFile* p, void* buffer, int amount, sqlite3_int64 offset) {
    const auto start = std::chrono::steady_clock::now();
    reach(LayerMoment::TimedReadStarts);
    const int rc = forwardRead(&p->wrapped.base, buffer, amount, offset);
    const double micro =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    p->state->slowReads =
        (p->state->slowReads << 1 | (micro >= kSlowReadMicroseconds ? 1u : 0u)) & kAllSlow;
    if ((rc & 0xFF) == SQLITE_IOERR && rc != SQLITE_IOERR_SHORT_READ && p->state->substitute &&
        p->state->substitute->answer(buffer, amount, offset))
        return SQLITE_OK;
    return rc;
}

void note(Prefetch& s, sqlite3_int64 offset, int amount) {
    if (s.wanted.size() < kLargestFetch && s.wantedOffsets.insert(offset).second)
        s.wanted.push_back({offset, amount});
}

bool slow(const Prefetch& s) {
    return s.slowReads == kAllSlow;
}

std::array<char, 4> markIn(const char* firstPage) {
    std::array<char, 4> mark{};
    std::memcpy(mark.data(), firstPage + kMarkOffset, mark.size());
    return mark;
}

void dropKept(Prefetch& s) {
    s.kept.clear();
    s.keptBytes = 0;
    s.keptPageSize = 0;
    s.trusted = true;
}

void eraseKept(Prefetch& s, std::unordered_map<sqlite3_int64, std::string>::iterator it) {
    s.keptBytes -= it->second.size();
    s.kept.erase(it);
}

// Puts the bytes of a page as they are in the file now among the copies, in place of an
// earlier copy; where there is no room, no copy is left.
void putKept(Prefetch& s, sqlite3_int64 offset, const char* data, int amount) {
    if (amount != s.keptPageSize) {
        dropKept(s);
        return;
    }
    auto it = s.kept.find(offset);
    if (it == s.kept.end()) {
        if (s.keptBytes + static_cast<size_t>(amount) > kLargestKept)
            return;
        it = s.kept.emplace(offset, std::string()).first;
    } else {
        s.keptBytes -= it->second.size();
    }
    it->second.assign(data, static_cast<size_t>(amount));
    s.keptBytes += it->second.size();
}

// A page read from the file under the lock held, in the version read under it: on a slow
// file it is kept. The first page gives the mark of the version; when the copies kept are
// waiting for it, they are used from now on only if it is the one the records led to.
void arrived(Prefetch& s, sqlite3_int64 offset, const char* data, int amount) {
    if (s.lockLevel < SQLITE_LOCK_SHARED || !s.versionRead)
        return;
    if (offset == 0 && amount >= kMarkOffset + 4) {
        s.mark = markIn(data);
        s.markKnown = true;
        if (!s.trusted && s.mark != s.expectedMark)
            dropKept(s);
        s.trusted = true;
    }
    if (!slow(s) || amount < 512 || offset % amount != 0)
        return;
    if (s.kept.empty()) {
        s.keptVersion = s.version;
        s.keptPageSize = amount;
    }
    if (s.keptVersion == s.version)
        putKept(s, offset, data, amount);
}

bool openRecords(Prefetch& s, bool create) {
    if (s.recordFd >= 0)
        return true;
    if (s.path.empty())
        return false;
    int flags = O_RDWR | O_CLOEXEC;
    mode_t mode = 0644;
    if (create) {
        flags |= O_CREAT;
        // Whoever may write the database may write its records: the file gets its permissions.
        struct stat database = {};
        if (::stat(s.path.c_str(), &database) == 0)
            mode = database.st_mode & 0666;
    }
    s.recordFd = ::open(changeRecordFileOf(s.path).c_str(), flags, mode);
    return s.recordFd >= 0;
}

// The file's version has changed since the copies were kept. They stay only when the
// records lead from their state, commit by commit, to the version now in the file; then
// the pages the commits wrote are dropped and read again in parallel (those kept, and
// those of them due after noteChange: a few more reads at once cost less than one more
// round trip), and the rest are used once the first page, read again, holds the mark of
// the last commit (see arrived). Anything else (no record for one of the
// commits, a garbled one, two for one state, the file of records missing) drops them all.
//
// A commit of a connection that takes no turn, or of a copy of the program that writes no
// records, raises the change counter and leaves the mark of the commit before it in the
// first page: a record that starts from the state it left would have to start from a mark
// that only the earlier commit set, with the version it did not leave, and a chain that
// ends in its version expects another commit's mark there. Either way all are dropped.
void followChanges(Prefetch& s, const std::optional<std::vector<ChangeRecord>>& recordsRead) {
    const auto first = s.kept.find(0);
    std::optional<ChangedPages> changed;
    const std::uint64_t pagesNow = pageCountOf(s.version);
    if (s.trusted && first != s.kept.end() && pagesNow > 0 && openRecords(s, false))
        changed = changedBetween(recordsRead ? *recordsRead : readChangeRecords(s.recordFd),
                                 FileState{s.keptVersion, markIn(first->second.data())}, s.version);
    if (!changed || changed->pageSize != s.keptPageSize) {
        dropKept(s);
        return;
    }
    const std::unordered_set<sqlite3_int64> changedOffsets(changed->offsets.begin(),
                                                           changed->offsets.end());
    std::erase_if(s.due, [&](const Page& page) { return !changedOffsets.count(page.offset); });
    for (const std::int64_t offset : changedOffsets)
        if (const auto it = s.kept.find(offset); it != s.kept.end()) {
            if (offset != 0 && s.due.size() < kLargestFetch &&
                std::none_of(s.due.begin(), s.due.end(),
                             [&](const Page& page) { return page.offset == offset; }))
                s.due.push_back({offset, s.keptPageSize});
            eraseKept(s, it);
        }
    const auto end =
        static_cast<sqlite3_int64>(pagesNow * static_cast<std::uint64_t>(s.keptPageSize));
    for (auto it = s.kept.begin(); it != s.kept.end();) {
        const auto next = std::next(it);
        if (it->first == 0 || it->first >= end)
            eraseKept(s, it);
        it = next;
    }
    s.keptVersion = s.version;
    s.trusted = false;
    s.expectedMark = changed->mark;
}

// A page this connection writes: what it writes is what the file holds (a failed write
// drops every copy), so the copy takes its bytes, and the first page the version and mark
// the commit leaves. A write made without the lock of a writer taken first (SQLite rolling
// back a hot journal that another process left) drops every copy and is recorded nowhere.
void wrote(Prefetch& s, const void* data, int amount, sqlite3_int64 offset) {
    if (!s.writing || amount <= 0 || offset % amount != 0) {
        dropKept(s);
        s.recordable = false;
        return;
    }
    s.written.insert(offset);
    if (s.writtenPageSize == 0)
        s.writtenPageSize = amount;
    if (amount != s.writtenPageSize)
        s.recordable = false;
    const char* bytes = static_cast<const char*>(data);
    if (offset == 0 && amount >= kMarkOffset + 4) {
        std::memcpy(s.after.version.data(), bytes + kVersionOffset, s.after.version.size());
        s.after.mark = markIn(bytes);
        s.afterKnown = true;
        s.version = s.after.version;
        s.mark = s.after.mark;
        s.markKnown = true;
        s.keptVersion = s.version;
    }
    if (!s.kept.empty())
        putKept(s, offset, bytes, amount);
}

// After a failed write, or a truncation, the copies are not followed further: nothing is
// kept or used until the file's version is read again under a new lock, and the
// transaction leaves no record.
void writeFailed(Prefetch& s) {
    dropKept(s);
    s.recordable = false;
    s.versionRead = false;
}

// A write that did not reach the file, whichever call carried it. SQLite ignores the result
// of some of the calls that hand gathered writes on (a size hint, an unlock) and takes the
// pages as written; so the transaction must not commit: every later call but a close fails
// the same way, until SQLite gives up the lock of a writer (see prefetchingUnlock), and the
// journal rolls the transaction back.
void failWrites(Prefetch& s, int rc) {
    if (s.failure == SQLITE_OK)
        s.failure = rc;
    writeFailed(s);
}

// After a commit of this connection that is in the file for good and while it still holds
// the turn to write: its record, if it can be made (one raise of the counter, a new mark).
void writeRecord(Prefetch& s) {
    if (!s.finished)
        return;
    ChangeRecord record = std::move(*s.finished);
    s.finished.reset();
    if (changeCounterOf(record.after.version) != changeCounterOf(record.before.version) + 1 ||
        record.after.mark == record.before.mark || !openRecords(s, slow(s)))
        return;
    std::sort(record.offsets.begin(), record.offsets.end());
    reach(LayerMoment::RecordWriteStarts);
    writeChangeRecord(s.recordFd, record);
}

// The file has changed: the pages read after each of the last two changes (the roots and
// branches of the tables and indexes a view goes through, the rows of a day shown again)
// are due to be read again, and noting starts over with what SQLite asks for now. A page
// read only once (a row looked up once) is not fetched: where the share answers one read
// at a time, fetching it would cost as much as reading it and be wasted.
void noteChange(Prefetch& s) {
    s.due.clear();
    s.fetched.clear();
    if (slow(s)) {
        for (const Page& page : s.wanted)
            if (s.wantedBefore.count(page.offset))
                s.due.push_back(page);
    }
    s.wanted.clear();
    s.wantedBefore.swap(s.wantedOffsets);
    s.wantedOffsets.clear();
}

// The pages due that SQLite has not read yet are read in parallel, on other threads while
// SQLite goes on: they arrive at its next call that may need them or change what the file
// holds, still under the lock they were read under (an unlock waits for them first).
void startFetch(PrefetchingFile* p) {
    Prefetch& s = *p->state;
    auto fetch = std::make_unique<FetchUnderWay>();
    for (const Page& page : s.due)
        if (page.offset != 0 && !s.wantedOffsets.count(page.offset))
            fetch->pages.push_back(page);
    s.due.clear();
    if (fetch->pages.empty())
        return;
    fetch->data.resize(fetch->pages.size());
    for (size_t i = 0; i < fetch->pages.size(); ++i)
        fetch->data[i].resize(static_cast<size_t>(fetch->pages[i].size));
    fetch->results.assign(fetch->pages.size(), SQLITE_ERROR);
    // The system layer reads with pread, which several threads may call on one descriptor.
    sqlite3_file* file = p->wrapped.file;
    FetchUnderWay* f = fetch.get();
    fetch->calls.emplace(f->pages.size(), kParallelReads, [f, file](size_t i) {
        reach(LayerMoment::FetchedReadStarts);
        f->results[i] =
            file->pMethods->xRead(file, f->data[i].data(), f->pages[i].size, f->pages[i].offset);
        reach(LayerMoment::FetchedReadDone);
    });
    s.fetching = std::move(fetch);
}

void finishFetch(PrefetchingFile* p) {
    Prefetch& s = *p->state;
    if (!s.fetching)
        return;
    const std::unique_ptr<FetchUnderWay> fetch = std::move(s.fetching);
    fetch->calls->wait();
    for (size_t i = 0; i < fetch->pages.size(); ++i)
        if (fetch->results[i] == SQLITE_OK) {
            arrived(s, fetch->pages[i].offset, fetch->data[i].data(), fetch->pages[i].size);
            s.fetched.emplace(fetch->pages[i].offset, std::move(fetch->data[i]));
        }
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
    if (rc != SQLITE_OK) {
        s.counterKnown = false;
        failWrites(s, rc);
    }
    return rc;
}

// Before any call but a read or a write: the failure of the transaction's writes, or else
// the writes gathered handed on.
int settle(PrefetchingFile* p) {
    if (p->state->failure != SQLITE_OK)
        return p->state->failure;
    return handOn(p);
}

bool overlapsPending(const Prefetch& s, sqlite3_int64 offset, int amount) {
    for (const PendingWrite& write : s.pending)
        if (offset < write.offset + static_cast<sqlite3_int64>(write.data.size()) &&
            write.offset < offset + amount)
            return true;
    return false;
}

// The system layer's file is closed as system_handle.h says: its lock is given up first, and
// where the share does not take that, its descriptor is closed with the process's last
// handle of the file.
int prefetchingClose(sqlite3_file* file) {
    PrefetchingFile* p = prefetchingOf(file);
    finishFetch(p);
    const int handed = handOn(p);
    SystemHandle::close(std::move(p->state->system));
    if (p->state->recordFd >= 0)
        ::close(p->state->recordFd);
    delete p->state;
    p->state = nullptr;
    return handed;
}

// A page fetched under the lock held, or a copy kept that may be used, is served without a
// read of the file.
bool servedHere(Prefetch& s, void* buffer, int amount, sqlite3_int64 offset) {
    if (const auto it = s.fetched.find(offset);
        it != s.fetched.end() && it->second.size() == static_cast<size_t>(amount)) {
        std::memcpy(buffer, it->second.data(), it->second.size());
        s.fetched.erase(it);
        note(s, offset, amount);
        return true;
    }
    if (s.trusted && s.lockLevel >= SQLITE_LOCK_SHARED && s.versionRead &&
        s.keptVersion == s.version) {
        if (const auto it = s.kept.find(offset);
            it != s.kept.end() && it->second.size() == static_cast<size_t>(amount)) {
            std::memcpy(buffer, it->second.data(), it->second.size());
            if (offset == 0 && amount >= kMarkOffset + 4) {
                s.mark = markIn(it->second.data());
                s.markKnown = true;
            }
            note(s, offset, amount);
            return true;
        }
    }
    return false;
}

int prefetchingRead(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset) {
    PrefetchingFile* p = prefetchingOf(file);
    Prefetch& s = *p->state;
    if (s.failure != SQLITE_OK)
        return s.failure;
    if (overlapsPending(s, offset, amount)) {
        if (const int rc = handOn(p); rc != SQLITE_OK)
            return rc;
    }
    if (offset == kCounterOffset && amount == kCounterSize) {
        finishFetch(p);
        // With copies kept on a slow file that another workstation changed since the lock
        // before, the records and the first page are read at once with the counter: when it
        // has changed again, they are what is needed next.
        const bool withRecords = s.lockLevel >= SQLITE_LOCK_SHARED && s.changedBefore &&
                                 !s.kept.empty() && slow(s) && openRecords(s, false);
        // The mark is read with the version, in the same read.
        std::array<char, kVersionAndMarkSize> header{};
        int rc = SQLITE_OK;
        std::optional<std::vector<ChangeRecord>> records;
        std::string firstPage;
        int firstRc = SQLITE_ERROR;
        if (withRecords) {
            firstPage.resize(static_cast<size_t>(s.keptPageSize));
            callInParallel(3, 3, [&](size_t i) {
                if (i == 0) {
                    rc = timedRead(p, header.data(), kVersionAndMarkSize, offset);
                } else if (i == 1) {
                    // Without the memory for them the records lead nowhere: the copies go.
                    try {
                        records = readChangeRecords(s.recordFd);
                    } catch (const std::bad_alloc&) {
                        records.emplace();
                    }
                } else {
                    firstRc = p->wrapped.file->pMethods->xRead(p->wrapped.file, firstPage.data(),
                                                               s.keptPageSize, 0);
                }
            });
        } else {
            rc = timedRead(p, header.data(), kVersionAndMarkSize, offset);
        }
        std::memcpy(buffer, header.data(), kCounterSize);
        if (rc != SQLITE_OK)
            return rc;
        const bool changed =
            s.counterKnown && std::memcmp(s.counter.data(), buffer, kCounterSize) != 0;
        std::memcpy(s.counter.data(), buffer, kCounterSize);
        s.counterKnown = true;
        if (s.lockLevel < SQLITE_LOCK_SHARED) {
            if (changed)
                noteChange(s);
            return rc;
        }
        FileVersion now;
        std::memcpy(now.data(), header.data(), now.size());
        std::array<char, 4> markNow{};
        std::memcpy(markNow.data(), header.data() + (kMarkOffset - kCounterOffset), markNow.size());
        // Another file in the same version: a copy put back in place and then committed to
        // as often as it went back. SQLite compares the version alone and would go on with
        // the pages it holds: it is told of a change, forgets them and reads the first page,
        // where it finds the file's true version.
        const bool replaced = s.markKnown && now == s.version && markNow != s.mark;
        if (replaced) {
            dropKept(s);
            reinterpret_cast<unsigned char*>(buffer)[0] ^= 0xFF;
        }
        if (changed || replaced)
            noteChange(s);
        s.changedBefore = now != s.version || replaced;
        s.version = now;
        s.mark = markNow;
        s.markKnown = true;
        s.versionRead = true;
        if (!s.kept.empty() && s.keptVersion != s.version) {
            followChanges(s, records);
            if (firstRc == SQLITE_OK) {
                arrived(s, 0, firstPage.data(), static_cast<int>(firstPage.size()));
                s.fetched.emplace(0, std::move(firstPage));
            }
        }
        // SQLite reads the first page next and then, for a write, asks for the lock of
        // a writer: the pages due are read meanwhile.
        if (!s.due.empty())
            startFetch(p);
        return rc;
    }
    if (servedHere(s, buffer, amount, offset))
        return SQLITE_OK;
    // The first page, which SQLite reads first under each lock, is never fetched: it is
    // read beside a fetch under way.
    if (offset != 0) {
        finishFetch(p);
        if (!s.due.empty())
            startFetch(p);
        finishFetch(p);
        if (servedHere(s, buffer, amount, offset))
            return SQLITE_OK;
    }
    const int rc = timedRead(p, buffer, amount, offset);
    if (rc == SQLITE_OK) {
        arrived(s, offset, static_cast<const char*>(buffer), amount);
        note(s, offset, amount);
    }
    return rc;
}

// On a slow file the pages SQLite writes one after the other are gathered and handed on
// together at its next call of another kind: at the latest when it syncs the file (or, with
// syncs turned off, tells the file it would), before the journal is deleted, so that a
// failed write fails the commit as it would have at once.
int prefetchingWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    PrefetchingFile* p = prefetchingOf(file);
    finishFetch(p);
    Prefetch& s = *p->state;
    if (s.failure != SQLITE_OK)
        return s.failure;
    s.fetched.clear();
    wrote(s, data, amount, offset);
    int rc = SQLITE_OK;
    if (!slow(s)) {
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
    if (rc != SQLITE_OK)
        failWrites(s, rc);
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
    finishFetch(p);
    p->state->fetched.clear();
    writeFailed(*p->state);
    if (const int rc = settle(p); rc != SQLITE_OK)
        return rc;
    const int rc = p->wrapped.file->pMethods->xTruncate(p->wrapped.file, size);
    if (rc != SQLITE_OK)
        failWrites(*p->state, rc);
    return rc;
}

// Every call but a read and a write hands on the writes gathered first.
int prefetchingSync(sqlite3_file* file, int flags) {
    finishFetch(prefetchingOf(file));
    if (const int rc = settle(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    const int rc = forwardSync(file, flags);
    if (rc != SQLITE_OK)
        failWrites(*prefetchingOf(file)->state, rc);
    return rc;
}

int prefetchingFileSize(sqlite3_file* file, sqlite3_int64* size) {
    if (const int rc = settle(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardFileSize(file, size);
}

// The lock of a writer begins a write transaction whose record may be written after its
// commit; it starts from the version and mark read under the shared lock before. A fetch
// under way goes on meanwhile: the shared lock it reads under is kept. The locks of this
// process's handles closed while the share did not answer are given up first (see
// system_handle.h).
int prefetchingLock(sqlite3_file* file, int level) {
    prefetchingOf(file)->state->commitEnd = kCommitFailed;
    // No lock is asked for while a closed handle of this process may still hold one.
    prefetchingOf(file)->state->system->beforeLock();
    if (const int rc = settle(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    const int rc = forwardLock(file, level);
    if (rc != SQLITE_OK)
        return rc;
    Prefetch& s = *prefetchingOf(file)->state;
    if (level == SQLITE_LOCK_RESERVED) {
        forgetFailedJournalDeletion(s.path);
        s.writing = true;
        s.recordable = s.versionRead && s.markKnown;
        s.before = FileState{s.version, s.mark};
        s.afterKnown = false;
        s.writtenPageSize = 0;
        s.written.clear();
        s.finished.reset();
    }
    s.lockLevel = level;
    return rc;
}

int prefetchingCheckReservedLock(sqlite3_file* file, int* reserved) {
    if (const int rc = settle(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    return forwardCheckReservedLock(file, reserved);
}

int prefetchingFileControl(sqlite3_file* file, int op, void* argument) {
    if (op == kCommitEndedControl) {
        *static_cast<int*>(argument) = prefetchingOf(file)->state->commitEnd;
        return SQLITE_OK;
    }
    if (op == kSlowFileControl) {
        *static_cast<int*>(argument) = slow(*prefetchingOf(file)->state);
        return SQLITE_OK;
    }
    if (op == kLockLeftControl) {
        *static_cast<int*>(argument) = std::exchange(prefetchingOf(file)->state->lockLeft, false);
        return SQLITE_OK;
    }
    if (op == kReadSubstituteControl) {
        finishFetch(prefetchingOf(file));
        prefetchingOf(file)->state->substitute = static_cast<const ReadSubstitute*>(argument);
        return SQLITE_OK;
    }
    if (const int rc = settle(prefetchingOf(file)); rc != SQLITE_OK)
        return rc;
    if (op == kRecordCommitControl) {
        finishFetch(prefetchingOf(file));
        writeRecord(*prefetchingOf(file)->state);
        return SQLITE_OK;
    }
    return forwardFileControl(file, op, argument);
}

// What was fetched is only sure to be the file's content while a lock is held. The end of
// a write transaction, committed or rolled back, ends the failure of its writes; it is told
// once more here, so that a commit whose last hand-on failed is never reported as done. A
// lock that could not be given up leaves what this connection knows of the file in doubt:
// its transaction is recorded nowhere (the connection opens the file again).
//
// With every write handed on, a failed deletion of the journal before it decides the
// transaction's end by what was found where the journal was; without one, a failed release of
// the writer's lock ends a transaction that is in the file, since SQLite gives that lock up
// only after the journal is deleted.
CommitEnd endOfWrite(int handed, int released, std::optional<JournalFound> afterDeletion) {
    if (handed != SQLITE_OK)
        return kCommitFailed;
    if (!afterDeletion)
        return released != SQLITE_OK ? kCommitSavedBeforeDrop : kCommitFailed;
    switch (*afterDeletion) {
        case JournalFound::Gone:
            return kCommitSavedBeforeDrop;
        case JournalFound::Unknown:
            return kCommitOutcomeUnknown;
        case JournalFound::There:
            break;
    }
    return kCommitFailed;
}

int prefetchingUnlock(sqlite3_file* file, int level) {
    PrefetchingFile* p = prefetchingOf(file);
    finishFetch(p);
    const int handed = settle(p);
    Prefetch& s = *p->state;
    const bool endsWrite = level <= SQLITE_LOCK_SHARED && s.writing;
    if (endsWrite) {
        s.writing = false;
        if (handed == SQLITE_OK && s.recordable && s.afterKnown)
            s.finished =
                ChangeRecord{s.before, s.after, s.writtenPageSize,
                             std::vector<std::int64_t>(s.written.begin(), s.written.end())};
    }
    if (level == SQLITE_LOCK_NONE) {
        s.due.clear();
        s.fetched.clear();
        s.versionRead = false;
    }
    s.lockLevel = std::min(s.lockLevel, level);
    const int rc = p->wrapped.file->pMethods->xUnlock(p->wrapped.file, level);
    if (level <= SQLITE_LOCK_SHARED)
        s.failure = SQLITE_OK;
    if (rc != SQLITE_OK) {
        s.finished.reset();
        s.lockLeft = true;
    }
    if (endsWrite)
        s.commitEnd = endOfWrite(handed, rc, takeFailedJournalDeletion(s.path));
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
    PrefetchingFile* p = prefetchingOf(file);
    p->wrapped.base.pMethods = nullptr;
    int rc = SQLITE_OK;
    std::unique_ptr<SystemHandle> handle = SystemHandle::open(system, name, flags, outFlags, rc);
    if (!handle)
        return rc;
    p->wrapped.file = handle->file();
    p->state = new Prefetch;
    p->state->system = std::move(handle);
    if (name)
        p->state->path = name;
    p->wrapped.base.pMethods = &prefetchingMethods;
    return SQLITE_OK;
}

int prefetchingWrapperSize() {
    return static_cast<int>(sizeof(PrefetchingFile));
}

void setLayerHook(LayerHook hook) {
    layerHook.store(hook, std::memory_order_release);
}

}  // namespace db

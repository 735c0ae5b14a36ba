/*
 * Reads the simulated share's call counters from its control file, which is mapped read-only once,
 * and sums them into totals and per-kind figures. Each call reads the counters afresh, so a caller
 * measures a stretch of work as the difference between two readings, which ShareCallKinds'
 * subtraction supports. When the environment variable is unset, or the file cannot be opened or
 * mapped, every figure is 0.
 */
#include "support/share_calls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QFile>
#include <atomic>
#include <cstdint>
#include <initializer_list>

namespace bench {

namespace {

// The start of the share's control block: three settings, one counter per kind of call in
// this order, then the bytes read and written. Opens, unlinks and truncations are counted twice: on
// their own and among the metadata calls (look-ups, attributes, opens, renames ...).
enum Call {
    // Each enumerator is an index into ShareControl::count, so the order must match the control
    // block's layout.
    Read,
    SmallRead,
    Write,
    GetLock,
    SetLock,
    Sync,
    SyncFolder,
    Flush,
    FlushUnlock,
    Release,
    Open,
    Unlink,
    Truncate,
    Metadata,
    Kinds
};
// Mirrors the start of the shared block and is only ever read through a const pointer.
struct ShareControl {
    std::atomic<std::uint64_t> settings[3];
    std::atomic<std::uint64_t> count[Kinds];
    std::atomic<std::uint64_t> readBytes;
    std::atomic<std::uint64_t> writtenBytes;
};

const ShareControl* control() {
    // The function-local static maps the block at most once, on first use, and nothing here unmaps
    // it. A failure is remembered as nullptr, so it is not retried.
    static const ShareControl* mapped = []() -> const ShareControl* {
        const QByteArray path = QFile::encodeName(qEnvironmentVariable("VESK_BENCH_SHARE_CONTROL"));
        if (path.isEmpty())
            return nullptr;
        const int fd = open(path.constData(), O_RDONLY);
        if (fd < 0)
            return nullptr;
        void* block = mmap(nullptr, sizeof(ShareControl), PROT_READ, MAP_SHARED, fd, 0);
        // The shared mapping stays valid after the descriptor is closed.
        close(fd);
        return block == MAP_FAILED ? nullptr : static_cast<const ShareControl*>(block);
    }();
    return mapped;
}

quint64 sumOf(std::initializer_list<Call> kinds) {
    const ShareControl* c = control();
    if (!c)
        return 0;
    quint64 calls = 0;
    for (const Call kind : kinds)
        calls += c->count[kind].load();
    return calls;
}

}  // namespace

quint64 shareCalls() {
    // Only the delayed kinds are summed; metadata, opens, unlinks, truncations, flushes and
    // releases are left out.
    return sumOf({Read, Write, GetLock, SetLock, Sync, SyncFolder});
}

quint64 shareFileCalls() {
    // Open, Unlink and Truncate are not added, because the share already counts them among the
    // Metadata calls.
    return shareCalls() + sumOf({Flush, FlushUnlock, Release, Metadata});
}

ShareTraffic shareTraffic() {
    const ShareControl* c = control();
    if (!c)
        return {};
    return {c->count[GetLock].load() + c->count[SetLock].load(), c->readBytes.load(),
            c->writtenBytes.load(), c->count[Write].load()};
}

ShareCallKinds ShareCallKinds::operator-(const ShareCallKinds& other) const {
    // Meant for a later reading minus an earlier one: the fields are unsigned, so each must be at
    // least as large as the other reading's.
    return {metadata - other.metadata, opens - other.opens, closes - other.closes,
            locks - other.locks,       reads - other.reads, writes - other.writes,
            syncs - other.syncs};
}

ShareCallKinds& ShareCallKinds::operator+=(const ShareCallKinds& other) {
    metadata += other.metadata;
    opens += other.opens;
    closes += other.closes;
    locks += other.locks;
    reads += other.reads;
    writes += other.writes;
    syncs += other.syncs;
    return *this;
}

ShareCallKinds shareCallKinds() {
    return {sumOf({Metadata}),         sumOf({Open}), sumOf({Flush, FlushUnlock, Release}),
            sumOf({GetLock, SetLock}), sumOf({Read}), sumOf({Write}),
            sumOf({Sync, SyncFolder})};
}

}  // namespace bench

#pragma once

#include <QtGlobal>

// The counters of the simulated network share (the delayfs tool, which delays every read,
// write, lock and sync of the files on it and counts them), for benchmarks run on a file
// there.
namespace bench {

// The delayed calls (reads, writes, lock requests and syncs of files and folders) since the share's
// counters were last reset, when VESK_BENCH_SHARE_CONTROL names the share's control file; 0
// otherwise.
quint64 shareCalls();

// Every call on the share since then: the delayed ones and the undelayed metadata calls
// (look-ups, attributes, opens, closes), each of which a real share answers over the
// network as well.
quint64 shareFileCalls();

// The share's counters of one kind of traffic, 0 without the control file as above.
struct ShareTraffic {
    quint64 lockCalls = 0;  // lock requests and tests
    quint64 readBytes = 0;
    quint64 writtenBytes = 0;
    quint64 writeCalls = 0;
};
ShareTraffic shareTraffic();

// Every call on the share since the counters were last reset, by kind (0 without the control
// file): the metadata calls are look-ups, attributes, opens, renames, deletions, folders made,
// removed and listed, and what else asks the server about names; closes are the flushes and
// releases of a handle, the unlock the system sends with a flush among them.
struct ShareCallKinds {
    quint64 metadata = 0;
    quint64 opens = 0;  // among the metadata calls
    quint64 closes = 0;
    quint64 locks = 0;
    quint64 reads = 0;
    quint64 writes = 0;
    quint64 syncs = 0;

    quint64 all() const { return metadata + closes + locks + reads + writes + syncs; }
    ShareCallKinds operator-(const ShareCallKinds& other) const;
    ShareCallKinds& operator+=(const ShareCallKinds& other);
};
ShareCallKinds shareCallKinds();

}  // namespace bench

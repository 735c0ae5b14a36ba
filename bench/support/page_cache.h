#pragma once

#include <QString>

// The system's cache of a file's pages, for the morning's first use: the first use of the
// day finds the database file on the disk, not in memory.
namespace bench {

// Writes the file's changed pages to the disk and drops all its pages from the system's
// cache (fsync, then posix_fadvise(POSIX_FADV_DONTNEED)). A file on the simulated share keeps
// no pages on this side; there the file behind the share, which the share's server reads, is
// dropped as well when VESK_BENCH_SHARE_BACKING names the folder behind VESK_BENCH_FOLDER.
// Gives how much of the file (of the file behind the share, where there is one) is still
// in the cache afterwards, in kilobytes: pages that another process has mapped or reads at
// that moment stay. Throws when the file cannot be opened or synced.
double dropFromPageCache(const QString& path);

// How much of the file is in the system's cache, in kilobytes; -1 when it cannot be told
// (the file cannot be mapped, as on the simulated share).
double cachedKilobytes(const QString& path);

}  // namespace bench

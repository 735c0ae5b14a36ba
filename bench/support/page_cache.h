#pragma once

#include <QString>

// The system's cache of a file's pages, for the morning's first use: the first use of the
// day finds the database file on the disk, not in memory.
namespace bench {

// Writes the file's changed pages to the disk and drops all its pages from the system's
// cache (fsync, then posix_fadvise(POSIX_FADV_DONTNEED)). A file on the simulated share keeps
// no pages on this side; there the file behind the share, which the share's server reads, is
// dropped as well when VESK_BENCH_SHARE_BACKING names the folder behind VESK_BENCH_FOLDER.
// Gives the share of the file's pages (of the file behind the share, where there is one)
// still in the cache afterwards, from 0 to 1: pages that another process has mapped or reads
// at that moment stay. Throws when the file cannot be opened or synced.
double dropFromPageCache(const QString& path);

// The share of the file's pages in the system's cache, from 0 to 1; -1 when it cannot be
// told (the file cannot be mapped, as on the simulated share).
double cachedShare(const QString& path);

}  // namespace bench

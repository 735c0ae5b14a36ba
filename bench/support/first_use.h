#pragma once

#include <benchmark/benchmark.h>

#include <QString>
#include <functional>
#include <map>
#include <vector>

// The first use of something in a fresh process, as a user meets it after the program has
// opened the file: the benchmark program starts itself again for each sample, the child
// prepares (opens the file, shows the window) without the clock, then times the first use
// alone, in wall time and in the CPU time of the whole process (threads that read ahead
// included), and reports both on one line. A child may also time warm repeats of its own,
// where runs must not share a process (sizes of a file compared).
//
// The file is either in the system's cache, as after an earlier use that day (warm), or
// its pages are dropped before each child starts, as in the morning (cold).
namespace bench {

// The wall and CPU time of one stretch of a process.
class Stopwatch {
  public:
    void start();
    // Ends the stretch; with `runs`, the times are those of one of that many runs in it.
    void stop(int runs = 1);
    double wallMs() const { return wallMs_; }
    double cpuMs() const { return cpuMs_; }

  private:
    double wallStart_ = 0;
    double cpuStart_ = 0;
    double wallMs_ = 0;
    double cpuMs_ = 0;
};

// The wall clock and this process's CPU time in milliseconds.
double wallMilliseconds();
double processCpuMilliseconds();

// A first use: prepares, then brackets the first use with the watch's start and stop.
// Throws with a message when it cannot prepare or the use fails.
using FirstUse = std::function<void(Stopwatch&)>;
using FirstUses = std::map<QString, FirstUse>;

// In the child process (the arguments "--first-use NAME"): runs that first use and prints
// its times on standard output; gives the process's exit code. -1 when the arguments ask
// for no first use.
int runFirstUseChild(int argc, char** argv, const FirstUses& uses);

// Where the file of a first use is when its process starts.
enum class FileCache {
    Warm,  // in the system's cache, read there by the use before
    Cold,  // its pages dropped from the cache before each start (page_cache.h)
};

// In the benchmark: each iteration one child running the first use `name` on `file`; the
// iteration's time is the child's wall time. One child before the timed ones starts the
// program's own files from the system's cache and, warm, brings `file` into it. Counters:
// the median and the 90th percentile of the wall time, the median CPU time, `targetMs`
// when given, and cold what stayed of the file in the cache after a drop (see
// setFileCache).
void timeFirstUse(benchmark::State& state, const QString& name, const QString& file,
                  FileCache cache, double targetMs = 0);

// The label of a run with the file `cache`, and, cold, the counter cachedAfterDropKB: the
// highest of `cachedAfterDrop` (what dropFromPageCache gave, in kilobytes), or -1 when it
// could not be told. A cold run fails when any of the file stayed in the cache after a
// drop: the start was not cold.
void setFileCache(benchmark::State& state, FileCache cache,
                  const std::vector<double>& cachedAfterDrop);

// The median and the 90th percentile (nearest rank) of `samples` in the counters
// `prefix`+"MedianMs" and `prefix`+"P90Ms".
void setPercentiles(benchmark::State& state, std::vector<double> samples, const char* prefix);

}  // namespace bench

/*
 * Runs first uses in child copies of this benchmark program and turns the times they print into
 * benchmark counters. timeFirstUse starts one untimed child, then one child per iteration through
 * runChild, which passes "--first-use NAME". In that child, runFirstUseChild finds the named use,
 * lets it bracket its work with a Stopwatch and prints "first-use WALL CPU"; runChild then parses
 * that line back. For cold runs each iteration first drops the file's pages, and setFileCache
 * reports how much of the file stayed cached. All times are milliseconds from clock_gettime: the
 * monotonic clock for wall time and the process's CPU-time clock for CPU time.
 */
#include "support/first_use.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>

#include "support/page_cache.h"

namespace bench {

namespace {

// Converts the clock's seconds and nanoseconds to milliseconds as a double; for example, 2 s and
// 500000 ns give 2000.5.
double milliseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

const char* const kFirstUseOption = "--first-use";

struct ChildTimes {
    double wallMs = 0;
    double cpuMs = 0;
    QString error;
};

ChildTimes runChild(const QString& name) {
    QProcess child;
    // ForwardedErrorChannel sends the child's standard error, which carries runFirstUseChild's
    // failure messages, to this process's standard error. Standard output stays captured for
    // parsing.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{QString::fromLatin1(kFirstUseOption), name});
    ChildTimes times;
    // Waits at most 600000 ms (ten minutes). A child still running then is killed and waited for,
    // so it does not outlive the benchmark, and the error skips the benchmark.
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        times.error = QStringLiteral("the first use did not end");
        return times;
    }
    // The output must be exactly three words, for example "first-use 12.345 8.100"; trimmed drops
    // the newline that printf wrote.
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    // A nonzero exit code, such as 1 or 2 from runFirstUseChild, or output of any other shape
    // counts as a failure.
    if (child.exitCode() != 0 || words.size() != 3 || words[0] != "first-use") {
        times.error = QStringLiteral("the first use failed");
        return times;
    }
    times.wallMs = words[1].toDouble();
    times.cpuMs = words[2].toDouble();
    return times;
}

// Nearest rank: sorts the copy and takes rank ceil(fraction*n), clamped into 1..n. For example, 10
// samples at 0.9 give rank 9, the ninth smallest; 5 samples at 0.5 give ceil(2.5)=3, the middle
// one.
double percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const size_t rank = static_cast<size_t>(std::ceil(fraction * samples.size()));
    return samples[std::clamp<size_t>(rank, 1, samples.size()) - 1];
}

}  // namespace

double wallMilliseconds() {
    return milliseconds(CLOCK_MONOTONIC);
}

double processCpuMilliseconds() {
    return milliseconds(CLOCK_PROCESS_CPUTIME_ID);
}

void Stopwatch::start() {
    wallStart_ = wallMilliseconds();
    cpuStart_ = processCpuMilliseconds();
}

void Stopwatch::stop(int runs) {
    // Dividing by runs gives the time of one run when the stretch covered several runs.
    wallMs_ = (wallMilliseconds() - wallStart_) / runs;
    cpuMs_ = (processCpuMilliseconds() - cpuStart_) / runs;
}

int runFirstUseChild(int argc, char** argv, const FirstUses& uses) {
    // -1 tells the caller that this process is not a child and should run its benchmarks as usual.
    if (argc < 3 || QByteArray(argv[1]) != kFirstUseOption)
        return -1;
    const auto use = uses.find(QString::fromLocal8Bit(argv[2]));
    if (use == uses.end()) {
        std::fprintf(stderr, "no first use named %s\n", argv[2]);
        return 2;
    }
    Stopwatch watch;
    try {
        // The use calls start and stop on the watch itself, so its preparation stays outside the
        // printed times.
        use->second(watch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "first use %s: %s\n", argv[2], e.what());
        return 1;
    }
    // Prints three decimals of milliseconds; the flush makes sure the parent can read the line
    // when the process ends.
    std::printf("first-use %.3f %.3f\n", watch.wallMs(), watch.cpuMs());
    std::fflush(stdout);
    return 0;
}

void timeFirstUse(benchmark::State& state, const QString& name, const QString& file,
                  FileCache cache, double targetMs) {
    // This untimed child puts the program's own files into the system's cache and, for warm runs,
    // the file too. Its failure skips the whole benchmark.
    const ChildTimes first = runChild(name);
    if (!first.error.isEmpty()) {
        state.SkipWithError(qPrintable(first.error));
        return;
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    std::vector<double> cachedAfterDrop;
    for (auto _ : state) {
        try {
            // Cold runs drop the file's pages before each child and collect the kilobytes still
            // cached, which setFileCache reports.
            if (cache == FileCache::Cold)
                cachedAfterDrop.push_back(dropFromPageCache(file));
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        const ChildTimes times = runChild(name);
        if (!times.error.isEmpty()) {
            state.SkipWithError(qPrintable(times.error));
            return;
        }
        // The iteration's time is the child's own wall time, converted to seconds. Process
        // start-up and preparation therefore do not count.
        state.SetIterationTime(times.wallMs / 1e3);
        wall.push_back(times.wallMs);
        cpu.push_back(times.cpuMs);
    }
    setPercentiles(state, wall, "wall");
    state.counters["cpuMedianMs"] = percentile(cpu, 0.5);
    if (targetMs > 0)
        state.counters["targetMs"] = targetMs;
    setFileCache(state, cache, cachedAfterDrop);
}

void setFileCache(benchmark::State& state, FileCache cache,
                  const std::vector<double>& cachedAfterDrop) {
    if (cache == FileCache::Warm) {
        state.SetLabel("warm: the file in the system's cache");
        return;
    }
    state.SetLabel("cold: the file's pages dropped before each start");
    // A negative entry means the amount could not be told, so the counter becomes -1 and the loop
    // stops. Otherwise the counter is the maximum: {0, 12, 4} gives 12, and the run is then
    // skipped below. An empty list gives 0.
    double highest = 0;
    for (const double kilobytes : cachedAfterDrop) {
        if (kilobytes < 0) {
            highest = -1;
            break;
        }
        highest = std::max(highest, kilobytes);
    }
    state.counters["cachedAfterDropKB"] = highest;
    // Pages that another process keeps in the cache make the start a warm one in part: a
    // use that reads little of the file may read nothing else.
    if (highest > 0)
        state.SkipWithError(QStringLiteral("%1 KB of the file stayed in the system's cache after "
                                           "a drop (another process used it): not a cold start")
                                .arg(highest, 0, 'f', 0)
                                .toUtf8()
                                .constData());
}

void setPercentiles(benchmark::State& state, std::vector<double> samples, const char* prefix) {
    // With no samples no counters are set, which also keeps percentile from indexing an empty
    // vector.
    if (samples.empty())
        return;
    state.counters[std::string(prefix) + "MedianMs"] = percentile(samples, 0.5);
    state.counters[std::string(prefix) + "P90Ms"] = percentile(samples, 0.9);
}

}  // namespace bench

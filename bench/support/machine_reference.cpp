/*
 * Measures the machine's reference: a fixed CPU loop timed with Stopwatch, and whole-file
 * sequential reads timed cold after dropFromPageCache and warm from the cache. Each is reduced to
 * the median of `runs` samples. referenceText writes the result as space-separated name=value
 * pairs. referenceFromEnvironment parses that same form back from VESK_BENCH_REFERENCE, so the
 * names in the two functions must stay the same.
 */
#include "support/machine_reference.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <stdexcept>
#include <vector>

#include "support/first_use.h"
#include "support/page_cache.h"

namespace bench {

namespace {

constexpr int kLoopSteps = 150'000'000;

// Takes the element at index n/2 of the sorted copy: {3,1,2,4} sorts to {1,2,3,4} and gives 3,
// while {5,1,2} gives 2.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads the whole file in order, a megabyte at a time; gives the bytes read.
long long readWholeFile(const QString& path) {
    // Reads through the plain descriptor with a 1 MiB buffer. O_CLOEXEC keeps the descriptor out
    // of any process started meanwhile.
    const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("cannot open " + path.toStdString());
    std::vector<char> buffer(1 << 20);
    long long total = 0;
    for (;;) {
        // Partial reads just add to the total; only a return of 0, the end of the file, ends the
        // loop.
        const ssize_t got = read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            close(fd);
            throw std::runtime_error("cannot read " + path.toStdString());
        }
        if (got == 0)
            break;
        total += got;
    }
    close(fd);
    return total;
}

double timedRead(const QString& path, long long& bytes) {
    const double start = wallMilliseconds();
    bytes = readWholeFile(path);
    return wallMilliseconds() - start;
}

// One run of the fixed loop, on this thread; gives a checksum that depends on every step.
unsigned long long runReferenceLoop() {
    // A table that stays in the first-level cache, updated at places a xorshift generator
    // picks: integer arithmetic and loads that each depend on the step before.
    std::array<unsigned, 4096> table{};
    unsigned long long x = 88172645463325252ULL;
    unsigned long long sum = 0;
    for (int step = 0; step < kLoopSteps; ++step) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        // The table size, 4096, is a power of two, so masking with 4095 keeps every index in
        // range.
        const size_t slot = x & (table.size() - 1);
        table[slot] = table[slot] * 2654435761U + static_cast<unsigned>(step);
        // The index of this load depends on the running sum, so each step waits for the one
        // before.
        sum += table[(slot + sum) & (table.size() - 1)];
    }
    return sum;
}

}  // namespace

MachineReference measureMachineReference(const QString& file, int runs) {
    MachineReference reference;
    std::vector<double> wall;
    std::vector<double> cpu;
    // Adding each checksum to a volatile keeps the loop's result used, so its work is not dropped.
    volatile unsigned long long sink = 0;
    for (int run = 0; run < runs; ++run) {
        Stopwatch watch;
        watch.start();
        sink = sink + runReferenceLoop();
        watch.stop();
        wall.push_back(watch.wallMs());
        cpu.push_back(watch.cpuMs());
    }
    reference.loopWallMs = median(wall);
    reference.loopCpuMs = median(cpu);

    std::vector<double> cold;
    std::vector<double> warm;
    long long bytes = 0;
    for (int run = 0; run < runs; ++run) {
        const double cached = dropFromPageCache(file);
        // Keeps the highest amount cached over all drops. Once any drop reports -1 the field stays
        // -1: 0, 8, -1, 4 ends at -1.
        reference.cachedAfterDropKB = cached < 0 || reference.cachedAfterDropKB < 0
                                          ? -1
                                          : std::max(reference.cachedAfterDropKB, cached);
        cold.push_back(timedRead(file, bytes));
    }
    // One untimed read puts the file into the cache for all warm samples. The byte count of the
    // last read gives fileMegabytes at 1e6 bytes per megabyte.
    timedRead(file, bytes);
    for (int run = 0; run < runs; ++run)
        warm.push_back(timedRead(file, bytes));
    reference.coldReadMs = median(cold);
    reference.warmReadMs = median(warm);
    reference.fileMegabytes = static_cast<double>(bytes) / 1e6;
    return reference;
}

QString referenceText(const MachineReference& r) {
    // Two decimals for the loop times, one for the reads and size, none for kilobytes. The names
    // must match those that referenceFromEnvironment takes.
    return QStringLiteral(
               "loopWallMs=%1 loopCpuMs=%2 coldReadMs=%3 warmReadMs=%4 fileMB=%5 "
               "cachedAfterDropKB=%6")
        .arg(r.loopWallMs, 0, 'f', 2)
        .arg(r.loopCpuMs, 0, 'f', 2)
        .arg(r.coldReadMs, 0, 'f', 1)
        .arg(r.warmReadMs, 0, 'f', 1)
        .arg(r.fileMegabytes, 0, 'f', 1)
        .arg(r.cachedAfterDropKB, 0, 'f', 0);
}

std::optional<MachineReference> referenceFromEnvironment() {
    const QString text = qEnvironmentVariable("VESK_BENCH_REFERENCE");
    if (text.trimmed().isEmpty())
        return std::nullopt;
    std::map<QString, double> values;
    // Items are separated by spaces; each must be name=value with a number, such as
    // "loopWallMs=812.50". An item without "=" or with a non-number throws, and a repeated name
    // keeps its last value.
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList pair = item.split(QLatin1Char('='));
        bool ok = false;
        const double value = pair.size() == 2 ? pair[1].toDouble(&ok) : 0;
        if (!ok)
            throw std::runtime_error("VESK_BENCH_REFERENCE: not a value: " + item.toStdString());
        values[pair[0]] = value;
    }
    const auto take = [&values, &text](const char* name) {
        const auto found = values.find(QLatin1String(name));
        // Each of the five required values must be present and above zero; zero or a negative
        // value counts as missing.
        if (found == values.end() || found->second <= 0)
            throw std::runtime_error(std::string("VESK_BENCH_REFERENCE names no ") + name + ": " +
                                     text.toStdString());
        return found->second;
    };
    MachineReference reference;
    reference.loopWallMs = take("loopWallMs");
    reference.loopCpuMs = take("loopCpuMs");
    reference.coldReadMs = take("coldReadMs");
    reference.warmReadMs = take("warmReadMs");
    reference.fileMegabytes = take("fileMB");
    const auto cached = values.find(QStringLiteral("cachedAfterDropKB"));
    // cachedAfterDropKB is optional; when it is absent the field is -1, not known.
    reference.cachedAfterDropKB = cached == values.end() ? -1 : cached->second;
    return reference;
}

}  // namespace bench

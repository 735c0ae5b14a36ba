#pragma once

#include <QString>
#include <optional>

// The reference of the machine the figures are taken on, so that a figure from one machine
// can be held against another's: a fixed loop that keeps one core busy, and a sequential
// read of the practice's file (practice_fixture.h) from the disk and from the system's
// cache. bench/measure-targets takes it first and hands it to the benchmark programs in
// VESK_BENCH_REFERENCE; they then give each figure divided by it (reference_reporter.h).
namespace bench {

struct MachineReference {
    double loopWallMs = 0;  // the fixed loop: median wall time
    double loopCpuMs = 0;   // and median CPU time
    double coldReadMs = 0;  // the whole file read in order, its pages dropped before: median
    double warmReadMs = 0;  // the same read from the system's cache: median
    double fileMegabytes = 0;
    // The most of the file still in the cache after a drop, in kilobytes (another process
    // reading the file meanwhile keeps its pages); -1 when it cannot be told.
    double cachedAfterDropKB = 0;
};

// Takes the reference: the loop `runs` times, the file `file` read `runs` times cold and
// `runs` times warm. Throws when the file cannot be read or its pages not dropped.
MachineReference measureMachineReference(const QString& file, int runs);

// The reference as VESK_BENCH_REFERENCE holds it ("loopWallMs=... loopCpuMs=... ...").
QString referenceText(const MachineReference& reference);

// The reference in VESK_BENCH_REFERENCE; none when it is unset. Throws when it is set but
// not a whole reference.
std::optional<MachineReference> referenceFromEnvironment();

}  // namespace bench

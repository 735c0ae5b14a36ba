#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "support/machine_reference.h"

// Each figure of a benchmark held against the machine's reference (machine_reference.h): the
// console's line of each run as Google Benchmark prints it, and under it every time it
// shows divided by the reference loop's time of the same kind (wall time by its wall time,
// CPU time by its CPU time) and, for a run with the file's pages dropped before each start
// (one that reports cachedAfterDropKB), every wall time also divided by the cold read of
// the practice's file. Targets are left out.
namespace bench {

class ReferenceReporter : public benchmark::ConsoleReporter {
  public:
    ReferenceReporter(const MachineReference& reference, OutputOptions options);
    void ReportRuns(const std::vector<Run>& reports) override;

  private:
    MachineReference reference_;
};

// Runs the benchmarks that the command line asks for: with the machine's reference in
// VESK_BENCH_REFERENCE and no other output format asked for, through ReferenceReporter.
// Gives the program's exit code.
int runBenchmarks(int argc, char** argv);

}  // namespace bench

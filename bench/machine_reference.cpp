// The machine's reference, which bench/measure-targets takes before its figures so that a
// figure from one machine can be held against another's (support/machine_reference.h): a
// fixed loop on one core (median wall and CPU time of five runs) and the practice's file
// (2,000,000 appointments, made on the first run) read in order, five times with its pages
// dropped from the system's cache before and five times from the cache. Prints them and, as
// its last line, "reference " and the text that VESK_BENCH_REFERENCE takes, for example:
//   export VESK_BENCH_REFERENCE="$(build/bin/bench_machine_reference | sed -n 's/^reference //p')"
// The benchmark programs then give each figure divided by it.

#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "support/machine_reference.h"
#include "support/practice_fixture.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        const QString file = bench::localPracticeFixture(bench::kPracticeLarge);
        const bench::MachineReference r = bench::measureMachineReference(file, 5);
        std::printf("fixed loop on one core: %.1f ms wall, %.1f ms CPU\n", r.loopWallMs,
                    r.loopCpuMs);
        std::printf(
            "the practice's file read in order (%.0f MB): %.0f ms from the disk "
            "(%.0f MB/s), %.0f ms from the system's cache (%.0f MB/s)\n",
            r.fileMegabytes, r.coldReadMs, r.fileMegabytes / r.coldReadMs * 1e3, r.warmReadMs,
            r.fileMegabytes / r.warmReadMs * 1e3);
        if (r.cachedAfterDropKB != 0)
            std::printf(
                "(after a drop, %s of the file stayed in the cache: another process used "
                "the file meanwhile, and the read from the disk is not one)\n",
                r.cachedAfterDropKB < 0 ? "an unknown part"
                                        : qPrintable(QString::number(r.cachedAfterDropKB, 'f', 0) +
                                                     QStringLiteral(" KB")));
        std::printf("reference %s\n", qPrintable(bench::referenceText(r)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_machine_reference: %s\n", e.what());
        return 1;
    }
    return 0;
}

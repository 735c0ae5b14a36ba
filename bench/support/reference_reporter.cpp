/*
 * Extends Google Benchmark's console output with one extra line for each successful run. That line
 * divides each of the run's times by the machine reference's loop time of the same kind. For a run
 * that reports cachedAfterDropKB, it also divides each wall time by the reference's cold read.
 * Counters named as times in ms or us are included alongside the real and CPU times, while
 * counters beginning with "target" are skipped. runBenchmarks uses this reporter only when a
 * reference is set and no other output format is asked for.
 */
#include "support/reference_reporter.h"

#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>

namespace bench {

namespace {

bool endsWith(const std::string& text, const char* tail) {
    const std::string end(tail);
    // The strict > means that a name made of the tail alone, such as "Ms", is not taken as a time.
    return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A counter's value in milliseconds when it is a time (named ...Ms or ..._ms, ...Us or
// ..._us) and no target.
std::optional<double> counterMilliseconds(const std::string& name, double value) {
    // rfind starting at position 0 tests only for a prefix.
    if (name.rfind("target", 0) == 0)
        return std::nullopt;
    if (endsWith(name, "Ms") || endsWith(name, "_ms"))
        return value;
    // For example, a counter named readUs holding 2500 gives 2.5 ms.
    if (endsWith(name, "Us") || endsWith(name, "_us"))
        return value / 1e3;
    return std::nullopt;
}

bool isCpuTime(const std::string& name) {
    // Either a "cpu" prefix or "Cpu" anywhere in the name, as in readCpuMs, selects the CPU
    // reference.
    return name.rfind("cpu", 0) == 0 || name.find("Cpu") != std::string::npos;
}

QString ratio(double value) {
    return QString::number(value, 'g', 3);
}

}  // namespace

ReferenceReporter::ReferenceReporter(const MachineReference& reference, OutputOptions options)
    : ConsoleReporter(options), reference_(reference) {}

void ReferenceReporter::ReportRuns(const std::vector<Run>& reports) {
    // The base reporter prints first, so the reference line appears under the run's own line.
    ConsoleReporter::ReportRuns(reports);
    for (const Run& run : reports) {
        if (run.error_occurred)
            continue;
        // The counter's presence alone marks a cold run, whatever its value.
        const bool cold = run.counters.count("cachedAfterDropKB") > 0;
        QStringList items;
        const auto add = [&](const std::string& name, double ms, bool cpu) {
            QString item = QString::fromStdString(name) + QLatin1Char(' ') +
                           ratio(ms / (cpu ? reference_.loopCpuMs : reference_.loopWallMs)) +
                           QStringLiteral(" loop");
            if (cold && !cpu)
                item +=
                    QLatin1Char(' ') + ratio(ms / reference_.coldReadMs) + QStringLiteral(" read");
            items << item;
        };
        // GetTimeUnitMultiplier gives units per second, so 1e3 divided by it turns one unit into
        // milliseconds; for microseconds, that is 1e3 / 1e6 = 0.001.
        const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        add("time", run.GetAdjustedRealTime() * toMs, false);
        // With manual time the CPU column is the benchmark's own, not the measured one's.
        if (run.run_name.time_type != "manual_time")
            add("cpu", run.GetAdjustedCPUTime() * toMs, true);
        for (const auto& [name, counter] : run.counters) {
            if (const std::optional<double> ms = counterMilliseconds(name, counter.value))
                add(name, *ms, isCpuTime(name));
        }
        GetOutputStream() << "    / reference: " << items.join(QStringLiteral(", ")).toStdString()
                          << '\n';
    }
}

int runBenchmarks(int argc, char** argv) {
    std::optional<MachineReference> reference;
    try {
        reference = referenceFromEnvironment();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    bool otherFormat = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // Checked before Initialize, which removes the benchmark flags it recognises from argv.
        otherFormat = otherFormat || (argument.startsWith("--benchmark_format=") &&
                                      argument != "--benchmark_format=console");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (reference && !otherFormat) {
        // Colour is used only when standard output is a terminal.
        ReferenceReporter reporter(*reference, isatty(STDOUT_FILENO)
                                                   ? benchmark::ConsoleReporter::OO_Color
                                                   : benchmark::ConsoleReporter::OO_None);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

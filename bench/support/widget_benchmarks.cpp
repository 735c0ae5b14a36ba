#include "support/widget_benchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

namespace bench {

int runWidgetBenchmarks(int argc, char** argv, const FirstUses& firstUses) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int child = runFirstUseChild(argc, argv, firstUses);
    if (child >= 0)
        return child;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench

#pragma once

#include <QSize>

#include "support/first_use.h"

// The main of the benchmark programs that need widgets.
namespace bench {

// Runs the program's benchmarks inside a QApplication on the offscreen platform; started
// as a child for a first use (see first_use.h), runs that one of `firstUses` instead. With
// `screen`, the platform has one screen of that size (the offscreen platform's own is
// 800x600), so that a window that opens maximised is as large as on a workstation.
int runWidgetBenchmarks(int argc, char** argv, const FirstUses& firstUses = {},
                        const QSize& screen = QSize());

}  // namespace bench

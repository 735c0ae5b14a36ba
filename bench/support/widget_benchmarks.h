#pragma once

#include "support/first_use.h"

// The main of the benchmark programs that need widgets.
namespace bench {

// Runs the program's benchmarks inside a QApplication on the offscreen platform; started
// as a child for a first use (see first_use.h), runs that one of `firstUses` instead.
int runWidgetBenchmarks(int argc, char** argv, const FirstUses& firstUses = {});

}  // namespace bench

#pragma once

// The main of the benchmark programs that need widgets.
namespace bench {

// Runs the program's benchmarks inside a QApplication on the offscreen platform.
int runWidgetBenchmarks(int argc, char** argv);

}  // namespace bench

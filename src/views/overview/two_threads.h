#pragma once

#include <functional>

namespace overview {

// Runs `work(0)` on this thread and `work(1)` on another at the same time, and returns
// when both are done; where no thread can be started, both run on this thread, one after
// the other. The two must not change anything that the other reads or changes. An
// exception of either is raised here once both are done.
void RunInTwoThreads(const std::function<void(int)>& work);

}  // namespace overview

#pragma once

#include <functional>

namespace ui {

// Work done before every prompt of the program is shown (message and input boxes, file
// choices, the program's own modal questions), such as giving up a read lock of the
// database that would keep other workstations waiting while the user reads.
void setBeforePrompt(std::function<void()> action);
void runBeforePrompt();

}  // namespace ui

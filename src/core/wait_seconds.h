#pragma once

namespace core {

// Returns when more than `seconds` have passed, letting pending window events run and
// sleeping 100 ms between them. The time is measured on a steady clock, so a wait that
// spans midnight ends after the given time like any other.
void WaitSeconds(float seconds);

}  // namespace core

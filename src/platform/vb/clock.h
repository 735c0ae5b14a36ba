#pragma once

#include <QDateTime>
#include <functional>

#include "platform/vb/ole_date.h"

namespace vb {

// The clock behind Now, Date and Time. By default the system clock; tests install one
// that returns the moment they need.
void setClock(std::function<QDateTime()> clock);
// Returns to the system clock.
void resetClock();
// The current moment of the installed clock, in local time.
QDateTime currentDateTime();

// The language's Now: today's date and the time of day, to the whole second.
OleDate Now();
// The language's Date: today, whole days.
OleDate Date();
// The language's Time: the time of day alone (day 0).
OleDate Time();

}  // namespace vb

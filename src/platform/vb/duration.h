#pragma once

#include "platform/vb/ole_date.h"

namespace vb {

// A difference of two dates or times is a span of time with a sign, not a date. The date
// functions read a value below zero as a date before 30 December 1899, whose fraction
// still counts forward into the day: as a date, -0.25 (six hours back) is 06:00 and
// would round or format as six hours forward. A span is rounded here instead.

// The span in days rounded to whole seconds, halves away from zero; the sign is kept.
OleDate roundDuration(OleDate span);

}  // namespace vb

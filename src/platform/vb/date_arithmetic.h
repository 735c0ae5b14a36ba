#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/date_functions.h"
#include "platform/vb/ole_date.h"

namespace vb {

// The language's DateAdd. Intervals: "yyyy" years, "q" quarters, "m" months, "y", "d"
// and "w" days, "ww" weeks, "h" hours, "n" minutes, "s" seconds (case is ignored).
// The number is first taken to the nearest whole number (halves to even). Adding months
// keeps the time of day and clamps the day to the end of a shorter month (31 January
// plus one month is 29 February in a leap year). An unknown interval or a result outside
// the range of dates raises VbError 5.
OleDate DateAdd(const QString& interval, double number, OleDate date);

// The language's DateDiff: the number of interval boundaries crossed from d1 to d2
// (negative when d2 lies before d1). "yyyy" counts year changes (31 December to
// 1 January is 1), "q" quarter changes, "m" month changes, "y" and "d" midnights,
// "w" whole weeks, "ww" the first days of the week (Sundays by default) after d1 up to
// and including d2, "h" and "n" hour and minute changes of the clock (10:59 to 11:01 is
// one hour), "s" seconds. An unknown interval raises VbError 5.
qint64 DateDiff(const QString& interval, OleDate d1, OleDate d2, int firstDayOfWeek = vbSunday);

}  // namespace vb

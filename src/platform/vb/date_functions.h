#pragma once

#include <QString>

#include "platform/vb/ole_date.h"

namespace vb {

// The range of the language's dates: 1 January 100 to 31 December 9999.
constexpr OleDate kOleMinDate = -657434.0;
constexpr OleDate kOleMaxDate = 2958465.0 + 86399.0 / 86400.0;
bool isInDateRange(OleDate value);

// The century window for two-digit years: 0-29 are 2000-2029, 30-99 are 1930-1999.
// Other years are returned unchanged.
int expandTwoDigitYear(int year);

// A date from year, month and day; months and days outside their range roll over into
// the neighbouring months and years (DateSerial(2024, 13, 1) is 1 January 2025,
// DateSerial(2024, 3, 0) is 29 February 2024). Years 0-99 follow the century window.
// A result outside the range of dates raises VbError 5.
OleDate DateSerial(int year, int month, int day);
// A time of day from hours, minutes and seconds; parts outside their range roll over
// (TimeSerial(0, 90, 0) is 1:30, TimeSerial(-1, 0, 0) is 23:00 of the day before).
OleDate TimeSerial(int hour, int minute, int second);

int Year(OleDate value);
int Month(OleDate value);
int Day(OleDate value);
int Hour(OleDate value);
int Minute(OleDate value);
int Second(OleDate value);

// First day of the week as the language counts it: 0 the regional setting, 1 Sunday,
// 2 Monday ... 7 Saturday. Values outside 0..7 raise VbError 5.
constexpr int vbUseSystemDayOfWeek = 0;
constexpr int vbSunday = 1;
constexpr int vbMonday = 2;
// Turns 0 into the regional first day of the week and checks the range.
int resolveFirstDayOfWeek(int firstDayOfWeek);

// The day of the week, 1 for the first day of the week (by default 1 Sunday .. 7 Saturday).
int Weekday(OleDate value, int firstDayOfWeek = vbSunday);

// Regional names of a month (1..12) and of a weekday (1..7 counted from firstDayOfWeek);
// other numbers raise VbError 5.
QString MonthName(int month, bool abbreviate = false);
QString WeekdayName(int weekday, bool abbreviate = false, int firstDayOfWeek = vbSunday);

}  // namespace vb

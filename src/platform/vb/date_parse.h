#pragma once

#include <QString>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace vb {

// Reads a text as a date, a time or both, the way the language's CDate does with the
// regional settings:
// - a date of three numbers in the regional order of day, month and year (a first number
//   of three or four digits is always a year, as in 2024-03-05), or of two numbers, day
//   and month in the regional order in the current year; the separators ".", "/", "-",
//   "," and blanks; a month may be written by its regional or English name, full or
//   abbreviated, and a leading weekday name is passed over;
// - two-digit years follow the century window (0-29 2000-2029, 30-99 1930-1999);
// - a time of hours and minutes separated by ":", optional seconds, and an optional
//   "AM"/"PM", "A"/"P" or the regional marker (a bare hour with such a marker is a time
//   as well), before or after the date.
// Impossible dates (31.02.2024) and times (25:00) are no date. False when it is none.
bool parseDateText(const QString& text, OleDate& result);

// True for a date value and for a text that reads as a date or time (parseDateText);
// False for everything else, numbers included.
bool IsDate(const Variant& value);
// The value as a date: dates as they are, texts read by parseDateText (VbError 13 when
// they are none), numbers as the serial of a date (VbError 6 outside the range of
// dates), Empty as 0; Null raises 94.
OleDate CDate(const Variant& value);
// The date part of CDate (a text holding only a time gives 0).
OleDate DateValue(const Variant& value);
// The time part of CDate (a text holding only a date gives 0).
OleDate TimeValue(const Variant& value);

}  // namespace vb

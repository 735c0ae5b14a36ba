#pragma once

#include <QString>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace vb {

// The language's Format.
//
// Without a format: the value as CStr gives it (Null and Empty give "").
//
// Named formats (case is ignored): "General Date", "Long Date", "Medium Date",
// "Short Date", "Long Time", "Medium Time", "Short Time"; "General Number", "Currency"
// (the regional currency form), "Fixed" (0.00), "Standard" (#,##0.00), "Percent"
// (0.00%).
//
// Date and time patterns (letters in any case): d dd (day), ddd dddd (weekday name),
// ddddd (short date), dddddd (long date), w (weekday number), ww (week of the year),
// m mm (month; minutes right after an hour), mmm mmmm (month name), q (quarter),
// y (day of the year), yy yyyy, h hh, n nn, s ss, AM/PM am/pm A/P a/p (12-hour clock
// with that marker) and AMPM (the regional marker), c (general date), ttttt (long time);
// ":" and "/" are the regional time and date separators.
//
// Number patterns: up to four sections separated by ";" (positive, negative, zero,
// Null); "0" a digit or a leading zero, "#" a digit when there is one, "." the regional
// decimal point, "," between digit placeholders the regional grouping, "%" multiplies by
// 100. Halves round away from zero.
//
// In both kinds, text in double quotes and a character after "\" stand for themselves,
// as does every other character. A text value is formatted as the number or the date it
// reads as; a text that is neither is returned unchanged.
//
// A pattern of more than kMaxFormatLength characters raises 5 (invalid procedure call).
inline constexpr int kMaxFormatLength = 1024;
QString Format(const Variant& value, const QString& format = QString());

// True when a pattern formats dates and times rather than numbers.
bool isDateTimePattern(const QString& format);

}  // namespace vb

#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "platform/vb/ole_date.h"

// The arithmetic of the appointment window's date, time and duration fields. Every step
// works in whole seconds or minutes, never on raw day fractions, so 10:00 is minute 600
// and 09:00 to 10:15 is 75 minutes whatever rounding the stored fractions carry.
namespace editor {

// Read from a field's text: whether it holds a date (or a time) and its date part (or
// its time-of-day part).
bool textHoldsDate(const QString& text);
vb::OleDate dateOfText(const QString& text);
vb::OleDate timeOfText(const QString& text);

// The time of day of a value in whole seconds (0..86399), rounded to the nearest second.
int secondOfDay(vb::OleDate value);
// The time of day in whole minutes (seconds dropped).
int minuteOfDay(vb::OleDate value);
// The time value of a number of minutes since midnight (whole days dropped).
vb::OleDate timeOfMinutes(int minutes);
// The whole seconds from `begin` to `end` (each rounded to the second).
qint64 secondsBetween(vb::OleDate begin, vb::OleDate end);
// A length of time in the form "h:nn": hours without a leading zero, two-digit minutes;
// whole days are left out, as a time of day shows them.
QString formatDuration(qint64 minutes);
// A date and a time of day joined into one instant.
vb::OleDate joinDateTime(vb::OleDate date, vb::OleDate time);

// The number of calendar days from `beginDate` to `endDate`, both counted.
qint64 dayCount(vb::OleDate beginDate, vb::OleDate endDate);
// The most days an appointment may span (the day count is a 16-bit number).
inline constexpr qint64 kMaxDayCount = 32766;

// The last date the fields can hold: 31 December 9999.
bool dateInRange(vb::OleDate date);

// The day `direction` (+1 or -1) days after `day`; while that day is not worked, one
// more day in the same direction, three extra days at most. `worked` gets the weekday,
// Sunday = 1.
vb::OleDate stepWorkedDay(vb::OleDate day, int direction,
                          const std::function<bool(int weekday)>& worked);

}  // namespace editor

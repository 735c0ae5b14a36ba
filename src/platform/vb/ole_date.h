#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vb {

// An OLE Automation date: days since 30 December 1899 in local time, with the time of
// day as the fraction. For dates before 1899-12-30 the whole part counts back and the
// fraction still counts forward into the day (-1.25 is 29 Dec 1899 06:00).
using OleDate = double;

constexpr OleDate kOleOneSecond = 1.0 / 86400.0;

// Whole days of a date (1899-12-30 is 0).
OleDate toOleDate(const QDate& date);
// A date and time; the time is rounded to whole seconds.
OleDate toOleDate(const QDateTime& dateTime);
// The fraction of a day of a time of day, rounded to whole seconds.
OleDate toOleTime(const QTime& time);

// The calendar date of an OLE date (the time of day is ignored).
QDate oleToDate(OleDate value);
// The time of day of an OLE date, rounded to whole seconds.
QTime oleToTime(OleDate value);
// Date and time in local time, rounded to whole seconds.
QDateTime oleToDateTime(OleDate value);

// Rounds an OLE date to whole seconds, as every date written to the database is.
OleDate roundToSecond(OleDate value);

// a / b rounded toward minus infinity, for counts of days and seconds before 1899.
constexpr qint64 floorDiv(qint64 a, qint64 b) {
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Splits an OLE date into whole days and seconds into the day (0..86399).
void splitOleDate(OleDate value, qint64& days, int& seconds);
// Builds an OLE date from whole days and seconds into the day.
OleDate joinOleDate(qint64 days, int seconds);

}  // namespace vb

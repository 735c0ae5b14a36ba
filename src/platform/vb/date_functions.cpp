/*
 * Implements the language's functions that build dates and times from parts, read parts back out,
 * and name months and weekdays. DateSerial folds month overflow into the year and adds the day as
 * an offset from the first of the month. TimeSerial folds everything into seconds. Both end with
 * the date-range check. The weekday functions all pass through resolveFirstDayOfWeek, which turns
 * 0 into the locale's first day and rejects values outside 0..7.
 */
#include "platform/vb/date_functions.h"

#include <QLocale>

#include "platform/vb/regional.h"
#include "platform/vb/vb_error.h"

namespace vb {

namespace {

// Sunday = 1 .. Saturday = 7 of a calendar date.
int sundayBasedWeekday(const QDate& date) {
    // Qt numbers Monday 1 to Sunday 7; % 7 turns Sunday into 0, so +1 gives Sunday 1, Monday 2 and
    // so on to Saturday 7.
    return date.dayOfWeek() % 7 + 1;
}

}  // namespace

bool isInDateRange(OleDate value) {
    // The 1e-9 margin admits values a rounding step above kOleMaxDate, such as the last second of
    // 9999 reached by a different sum.
    return value >= kOleMinDate && value <= kOleMaxDate + 1e-9;
}

int expandTwoDigitYear(int year) {
    if (year >= 0 && year <= 29)
        return 2000 + year;
    if (year >= 30 && year <= 99)
        return 1900 + year;
    return year;
}

OleDate DateSerial(int year, int month, int day) {
    // Month overflow is folded into the year: DateSerial(2024, 13, 1) gives 24300 months, which is
    // year 2025, month 1.
    qint64 months = static_cast<qint64>(expandTwoDigitYear(year)) * 12 + (month - 1);
    qint64 fullYear = floorDiv(months, 12);
    int fullMonth = static_cast<int>(months - fullYear * 12) + 1;
    if (fullYear < 100 || fullYear > 9999)
        throw VbError(kErrInvalidProcedureCall);
    QDate first(static_cast<int>(fullYear), fullMonth, 1);
    // The day is an offset from the first of the month, so day 0 lands on the last day of the
    // month before.
    OleDate result = toOleDate(first) + (static_cast<double>(day) - 1.0);
    if (!isInDateRange(result))
        throw VbError(kErrInvalidProcedureCall);
    return result;
}

OleDate TimeSerial(int hour, int minute, int second) {
    // qint64 keeps large parts from overflowing; TimeSerial(0, 90, 0) is 5400 seconds on day 0.
    qint64 total = static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60 + second;
    qint64 days = floorDiv(total, 86400);
    OleDate result = joinOleDate(days, static_cast<int>(total - days * 86400));
    if (!isInDateRange(result))
        throw VbError(kErrInvalidProcedureCall);
    return result;
}

int Year(OleDate value) {
    return oleToDate(value).year();
}
int Month(OleDate value) {
    return oleToDate(value).month();
}
int Day(OleDate value) {
    return oleToDate(value).day();
}
int Hour(OleDate value) {
    return oleToTime(value).hour();
}
int Minute(OleDate value) {
    return oleToTime(value).minute();
}
int Second(OleDate value) {
    return oleToTime(value).second();
}

int resolveFirstDayOfWeek(int firstDayOfWeek) {
    if (firstDayOfWeek < 0 || firstDayOfWeek > 7)
        throw VbError(kErrInvalidProcedureCall);
    if (firstDayOfWeek == vbUseSystemDayOfWeek)
        return static_cast<int>(QLocale().firstDayOfWeek()) % 7 + 1;
    return firstDayOfWeek;
}

int Weekday(OleDate value, int firstDayOfWeek) {
    int first = resolveFirstDayOfWeek(firstDayOfWeek);
    // The days are shifted so that the first day becomes 1: with Monday first (2), a Sunday (1)
    // gives (1-2+7)%7+1 = 7.
    return (sundayBasedWeekday(oleToDate(value)) - first + 7) % 7 + 1;
}

QString MonthName(int month, bool abbreviate) {
    if (month < 1 || month > 12)
        throw VbError(kErrInvalidProcedureCall);
    return regionalMonthName(month, abbreviate);
}

QString WeekdayName(int weekday, bool abbreviate, int firstDayOfWeek) {
    int first = resolveFirstDayOfWeek(firstDayOfWeek);
    if (weekday < 1 || weekday > 7)
        throw VbError(kErrInvalidProcedureCall);
    // The weekday is turned back into a Sunday-based day: weekday 1 with Monday first gives
    // (0+1)%7+1 = 2, which is Monday.
    return regionalDayName((weekday - 1 + first - 1) % 7 + 1, abbreviate);
}

}  // namespace vb

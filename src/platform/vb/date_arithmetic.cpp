/*
 * Implements DateAdd and DateDiff over OleDate serials. Both first turn the interval text into a
 * Unit. Years, quarters and months are handled through QDate. Days and weeks work on the whole-day
 * count from splitOleDate. Hours, minutes and seconds work on a continuous count of seconds built
 * by linearSeconds and undone by fromLinearSeconds. DateAdd checks each result against the
 * language's date range and raises kErrInvalidProcedureCall outside it.
 */
#include "platform/vb/date_arithmetic.h"

#include <cmath>

#include "platform/vb/vb_error.h"

namespace vb {

namespace {

enum class Unit { Year, Quarter, Month, Day, Weekday, Week, Hour, Minute, Second };

Unit parseInterval(const QString& interval) {
    // Trimmed and lowercased, so " H " and "h" select the same unit; "y" maps to Day, so it
    // behaves exactly like "d" in both functions.
    QString key = interval.trimmed().toLower();
    if (key == QLatin1String("yyyy"))
        return Unit::Year;
    if (key == QLatin1String("q"))
        return Unit::Quarter;
    if (key == QLatin1String("m"))
        return Unit::Month;
    if (key == QLatin1String("y") || key == QLatin1String("d"))
        return Unit::Day;
    if (key == QLatin1String("w"))
        return Unit::Weekday;
    if (key == QLatin1String("ww"))
        return Unit::Week;
    if (key == QLatin1String("h"))
        return Unit::Hour;
    if (key == QLatin1String("n"))
        return Unit::Minute;
    if (key == QLatin1String("s"))
        return Unit::Second;
    throw VbError(kErrInvalidProcedureCall);
}

// Seconds since the epoch, counting forward through every day.
qint64 linearSeconds(OleDate value) {
    qint64 days;
    int seconds;
    splitOleDate(value, days, seconds);
    // Example: days 2 and seconds 3600 give 176400.
    return days * 86400 + seconds;
}

OleDate fromLinearSeconds(qint64 total) {
    qint64 days = floorDiv(total, 86400);
    // The seconds passed on are the remainder of total after the whole days; for a total of 90000
    // that is day 1 and 3600 seconds.
    return joinOleDate(days, static_cast<int>(total - days * 86400));
}

OleDate checkedRange(OleDate value) {
    if (!isInDateRange(value))
        throw VbError(kErrInvalidProcedureCall);
    return value;
}

}  // namespace

OleDate DateAdd(const QString& interval, double number, OleDate date) {
    Unit unit = parseInterval(interval);
    double rounded = std::nearbyint(number);
    // The bound of 4e9 keeps the cast and the later products within qint64, since 4e9 times 3600
    // is only about 1.4e13; a NaN or infinite number is caught by isfinite.
    if (!std::isfinite(rounded) || std::fabs(rounded) > 4.0e9)
        throw VbError(kErrInvalidProcedureCall);
    qint64 n = static_cast<qint64>(rounded);
    qint64 days;
    int seconds;
    splitOleDate(date, days, seconds);
    switch (unit) {
        case Unit::Year:
        case Unit::Quarter:
        case Unit::Month: {
            // Years and quarters become months: 2 quarters is 6 months, 1 year is 12.
            qint64 months = n * (unit == Unit::Year ? 12 : unit == Unit::Quarter ? 3 : 1);
            QDate start = oleToDate(date);
            // Months are counted from year 0 so the range can be checked before addMonths, whose
            // int argument could not hold the largest counts. March 2024 plus 10 months gives
            // 2024*12+2+10 = 24300, which is January 2025.
            qint64 target = static_cast<qint64>(start.year()) * 12 + start.month() - 1 + months;
            if (target < 100 * 12 || target > 9999 * 12 + 11)
                throw VbError(kErrInvalidProcedureCall);
            // QDate::addMonths clamps the day to the end of a shorter month.
            QDate moved = start.addMonths(static_cast<int>(months));
            // The moved date is cast to whole days, and joinOleDate adds back the original
            // seconds, so the time of day is kept.
            return checkedRange(joinOleDate(static_cast<qint64>(toOleDate(moved)), seconds));
        }
        case Unit::Day:
        case Unit::Weekday:
            // "w" adds calendar days, not working days: "w" with 3 moves three days.
            return checkedRange(joinOleDate(days + n, seconds));
        case Unit::Week:
            return checkedRange(joinOleDate(days + 7 * n, seconds));
        case Unit::Hour:
            // Clock units use the continuous seconds count, so they carry across midnight: 23:00
            // plus 2 hours becomes 01:00 of the next day.
            return checkedRange(fromLinearSeconds(linearSeconds(date) + n * 3600));
        case Unit::Minute:
            return checkedRange(fromLinearSeconds(linearSeconds(date) + n * 60));
        case Unit::Second:
            return checkedRange(fromLinearSeconds(linearSeconds(date) + n));
    }
    throw VbError(kErrInvalidProcedureCall);
}

qint64 DateDiff(const QString& interval, OleDate d1, OleDate d2, int firstDayOfWeek) {
    Unit unit = parseInterval(interval);
    // The first day of the week is resolved for every interval, so an invalid value raises
    // kErrInvalidProcedureCall even when the interval does not use it.
    int first = resolveFirstDayOfWeek(firstDayOfWeek);
    QDate date1 = oleToDate(d1);
    QDate date2 = oleToDate(d2);
    // The pass through QDate drops the time of day, so the day counts compare midnights: 23:59 to
    // 00:01 of the next day is 1 day.
    qint64 days1 = static_cast<qint64>(toOleDate(date1));
    qint64 days2 = static_cast<qint64>(toOleDate(date2));
    switch (unit) {
        case Unit::Year:
            return date2.year() - date1.year();
        case Unit::Quarter:
            return (date2.year() * 4 + (date2.month() - 1) / 3) -
                   (date1.year() * 4 + (date1.month() - 1) / 3);
        case Unit::Month:
            return (date2.year() * 12 + date2.month()) - (date1.year() * 12 + date1.month());
        case Unit::Day:
            return days2 - days1;
        case Unit::Weekday:
            // Integer division truncates toward zero: 13 days is 1 week and -13 days is -1.
            return (days2 - days1) / 7;
        case Unit::Week: {
            // The first day of the week on or before each date; count the weeks between.
            qint64 start1 = days1 - (Weekday(d1, first) - 1);
            qint64 start2 = days2 - (Weekday(d2, first) - 1);
            // Both starts fall on the first day of a week, so the difference divides exactly;
            // Saturday 13 January to Sunday 14 January 2024 gives 1 with Sunday first.
            return (start2 - start1) / 7;
        }
        case Unit::Hour:
            // Each side is floored before subtracting, so hour changes are counted rather than
            // elapsed hours: 10:59 and 11:01 fall in hours 10 and 11, a difference of 1.
            return floorDiv(linearSeconds(d2), 3600) - floorDiv(linearSeconds(d1), 3600);
        case Unit::Minute:
            return floorDiv(linearSeconds(d2), 60) - floorDiv(linearSeconds(d1), 60);
        case Unit::Second:
            return linearSeconds(d2) - linearSeconds(d1);
    }
    throw VbError(kErrInvalidProcedureCall);
}

}  // namespace vb

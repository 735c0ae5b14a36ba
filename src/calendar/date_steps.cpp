/*
 * Date arithmetic for stepping the calendar by day, week or month, plus the SQL condition for one
 * day's overlapping appointments. Only the day step looks at the worked weekdays in
 * refdata::gWeekdays.
 */
#include "calendar/date_steps.h"

#include <cmath>

#include "core/query_helpers.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"
#include "refdata/reference_model.h"

namespace calendar {

bool IsWorkedWeekday(int weekday) {
    return weekday >= 0 && weekday < refdata::gWeekdays.size() &&
           refdata::gWeekdays[weekday].Enabled == refdata::kTrue;
}

vb::OleDate DayStep(vb::OleDate date, int Index) {
    // The direction is -1 for Index 0 and +1 for Index 1. Example, stepping forward from a Friday
    // with the weekend closed: Saturday is closed, then Sunday is closed, then Monday is worked
    // and the loop stops.
    const int direction = 2 * Index - 1;
    vb::OleDate day = date + direction;
    for (int extra = 0; extra < 3; ++extra) {
        if (IsWorkedWeekday(vb::Weekday(day))) {
            break;
        }
        day += direction;
    }
    return day;
}

vb::OleDate WeekStep(vb::OleDate date, int Index) {
    // The offset 14*Index-7 is -7 for Index 0 and +7 for Index 1.
    return date + (14 * Index - 7);
}

vb::OleDate MonthStep(vb::OleDate date, int Index) {
    return vb::DateAdd(QStringLiteral("m"), 2 * Index - 1, date);
}

int RelativeDayTextId(qint64 days) {
    if (days >= -2 && days <= 2) {
        // Maps the distances -2..2 onto the text ids 162..166.
        return static_cast<int>(164 + days);
    }
    return 0;
}

QString BuildDayFilter(vb::OleDate date) {
    // Taking the floor drops the time of day, so the range always runs from midnight to midnight.
    const vb::OleDate day = std::floor(date);
    return QStringLiteral(" Datum_Beginn < ") + core::SQLDate(day + 1) +
           QStringLiteral(" AND Datum_Ende > ") + core::SQLDate(day);
}

}  // namespace calendar

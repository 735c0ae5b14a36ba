/*
 * Converts between an alarm time and its distance before an appointment's begin, and derives the
 * text and colour the alarm tab shows. The distances come from vb::DateDiff, so they count changes
 * of the unit on the clock rather than elapsed time. StepAlarmTime works on the seconds of the day
 * only.
 */
#include "booking/alarm_distance.h"

#include <cmath>

#include "core/texts.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"

namespace booking {

QString AppointmentDistanceText(vb::OleDate begin, vb::OleDate now) {
    // Positive when begin lies after now. The absolute value picks the unit with truncating
    // division: 1500 gives 1 day, 90 gives 1 hour, 45 stays 45 minutes.
    const qint64 span = vb::DateDiff(QStringLiteral("n"), now, begin);
    const qint64 a = span < 0 ? -span : span;
    qint64 number = a;
    int unitText = 423;
    if (a >= 1440) {
        number = a / 1440;
        unitText = 427;
    } else if (a >= 60) {
        number = a / 60;
        unitText = 425;
    }
    // The direction text depends on the sign of span, and a span of 0 takes the same text as a
    // begin in the past.
    return QString::number(number) + QLatin1Char(' ') + core::LoadText(unitText) +
           QLatin1Char(' ') + core::LoadText(span >= 1 ? 1056 : 1057);
}

AlarmDistance DeriveAlarmDistance(vb::OleDate alarm, vb::OleDate begin) {
    // Hour changes decide days first: 25 gives 1 day. Below 24, the minute count decides: 40 stays
    // minutes and 90 gives 1 hour.
    const qint64 hours = vb::DateDiff(QStringLiteral("h"), alarm, begin);
    if (hours >= 24)
        return {hours / 24, kAlarmDays};
    const qint64 minutes = vb::DateDiff(QStringLiteral("n"), alarm, begin);
    if (minutes < 60)
        return {minutes, kAlarmMinutes};
    return {minutes / 60, kAlarmHours};
}

std::optional<vb::OleDate> AlarmFromDistance(vb::OleDate begin, double distance,
                                             std::optional<int> unit) {
    if (!unit)
        return std::nullopt;
    double days = distance;
    if (*unit != kAlarmDays) {
        // nearbyint under the default rounding mode rounds halves to even: 2.5 hours becomes 2,
        // then 2/24 of a day.
        const double whole = std::nearbyint(distance);
        if (std::fabs(whole) > 32767)
            return std::nullopt;
        days = whole / (*unit == kAlarmHours ? 24.0 : 1440.0);
    }
    const vb::OleDate alarm = vb::roundToSecond(begin - days);
    if (!vb::isInDateRange(alarm))
        return std::nullopt;
    return alarm;
}

std::optional<qint32> AlarmStateColor(vb::OleDate begin, std::optional<vb::OleDate> alarm,
                                      vb::OleDate now) {
    if (!alarm)
        return std::nullopt;
    // Begun wins over passed: once now reaches begin, the alarm's own time no longer matters.
    if (now >= begin)
        return kAlarmBegunColor;
    if (now >= *alarm)
        return kAlarmPassedColor;
    return kAlarmComingColor;
}

vb::OleDate StepAlarmTime(vb::OleDate time, int slotMinutes, bool up) {
    const int slot = slotMinutes > 0 ? slotMinutes : 15;
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(time, days, seconds);
    // For example, 10:07 with slot 15 aligns to 10:00, then goes up to 10:15 or down to 09:45. The
    // double modulo wraps 00:00 down to 23:45. The day part is dropped, so the result is a time of
    // day only.
    const int aligned = seconds / 60 / slot * slot;
    const int minutes = ((aligned + (up ? slot : -slot)) % 1440 + 1440) % 1440;
    return vb::joinOleDate(0, minutes * 60);
}

}  // namespace booking

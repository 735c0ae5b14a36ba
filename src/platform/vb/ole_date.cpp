#include "platform/vb/ole_date.h"

#include <cmath>

namespace vb {

namespace {
// 30 December 1899 as a Julian day: a constant, so that dates can be converted while
// other files' static values are being initialised.
constexpr qint64 kEpochJulianDay = 2415019;
}  // namespace

void splitOleDate(OleDate value, qint64& days, int& seconds) {
    // The whole part counts days, the magnitude of the fraction the time of day.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    qint64 secs = std::llround(fraction * 86400.0);
    days = static_cast<qint64>(whole);
    if (secs >= 86400) {
        // A rounding carry always moves to the next calendar day.
        secs -= 86400;
        days += 1;
    }
    seconds = static_cast<int>(secs);
}

OleDate joinOleDate(qint64 days, int seconds) {
    double fraction = seconds / 86400.0;
    if (days < 0)
        return static_cast<double>(days) - fraction;
    return static_cast<double>(days) + fraction;
}

OleDate toOleDate(const QDate& date) {
    return static_cast<double>(date.toJulianDay() - kEpochJulianDay);
}

OleDate toOleTime(const QTime& time) {
    if (!time.isValid())
        return 0.0;
    int secs = time.msecsSinceStartOfDay() / 1000;
    if (time.msec() >= 500)
        ++secs;
    if (secs >= 86400)
        secs = 86399;
    return secs / 86400.0;
}

OleDate toOleDate(const QDateTime& dateTime) {
    QDateTime local = dateTime.toLocalTime();
    qint64 days = local.date().toJulianDay() - kEpochJulianDay;
    int secs = local.time().msecsSinceStartOfDay() / 1000;
    if (local.time().msec() >= 500)
        ++secs;
    if (secs >= 86400) {
        secs -= 86400;
        ++days;
    }
    return joinOleDate(days, secs);
}

QDate oleToDate(OleDate value) {
    qint64 days;
    int secs;
    splitOleDate(value, days, secs);
    return QDate::fromJulianDay(kEpochJulianDay + days);
}

QTime oleToTime(OleDate value) {
    qint64 days;
    int secs;
    splitOleDate(value, days, secs);
    return QTime(0, 0).addSecs(secs);
}

QDateTime oleToDateTime(OleDate value) {
    return QDateTime(oleToDate(value), oleToTime(value));
}

OleDate roundToSecond(OleDate value) {
    qint64 days;
    int secs;
    splitOleDate(value, days, secs);
    return joinOleDate(days, secs);
}

}  // namespace vb

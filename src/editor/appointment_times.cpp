/*
 * Reads dates and times from field text and does the appointment window's date arithmetic. The
 * date library splits each value into a day number and a second of day before it is compared,
 * counted or joined. Results therefore come out in whole seconds and minutes.
 */
#include "editor/appointment_times.h"

#include <cmath>

#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/variant.h"

namespace editor {

namespace {

constexpr int kSecondsPerDay = 86400;

}  // namespace

// Blank or whitespace-only text counts as no date before the parser ever sees it.
bool textHoldsDate(const QString& text) {
    return !text.trimmed().isEmpty() && vb::IsDate(vb::Variant(text));
}

vb::OleDate dateOfText(const QString& text) {
    return vb::DateValue(vb::Variant(text));
}

vb::OleDate timeOfText(const QString& text) {
    return vb::TimeValue(vb::Variant(text));
}

int secondOfDay(vb::OleDate value) {
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(value, days, seconds);
    return seconds;
}

int minuteOfDay(vb::OleDate value) {
    return secondOfDay(value) / 60;
}

vb::OleDate timeOfMinutes(int minutes) {
    // Wraps into one day in both directions: -30 gives 1410 (23:30), 1500 gives 60 (01:00).
    const int inDay = ((minutes % 1440) + 1440) % 1440;
    return vb::joinOleDate(0, inDay * 60);
}

qint64 secondsBetween(vb::OleDate begin, vb::OleDate end) {
    return std::llround((end - begin) * kSecondsPerDay);
}

QString formatDuration(qint64 minutes) {
    // Same wrap as above, so 1500 minutes shows as "1:00" and -30 as "23:30".
    const qint64 inDay = ((minutes % 1440) + 1440) % 1440;
    return QStringLiteral("%1:%2").arg(inDay / 60).arg(inDay % 60, 2, 10, QLatin1Char('0'));
}

vb::OleDate joinDateTime(vb::OleDate date, vb::OleDate time) {
    qint64 days = 0;
    int ignored = 0;
    vb::splitOleDate(date, days, ignored);
    return vb::joinOleDate(days, secondOfDay(time));
}

qint64 dayCount(vb::OleDate beginDate, vb::OleDate endDate) {
    qint64 first = 0;
    qint64 last = 0;
    int seconds = 0;
    vb::splitOleDate(beginDate, first, seconds);
    vb::splitOleDate(endDate, last, seconds);
    return last - first + 1;
}

bool dateInRange(vb::OleDate date) {
    return vb::isInDateRange(date);
}

vb::OleDate stepWorkedDay(vb::OleDate day, int direction,
                          const std::function<bool(int weekday)>& worked) {
    vb::OleDate next = day + direction;
    // Stops after three extra days, or once the next day lies past the last date the fields hold,
    // so the result can still be a day that is not worked.
    for (int extra = 0; extra < 3 && dateInRange(next) && !worked(vb::Weekday(next)); ++extra) {
        next += direction;
    }
    return next;
}

}  // namespace editor

/*
 * Reads the time from a clock installed with setClock, else from the system clock, always turned
 * to local time, and gives it as an OleDate through Now.
 */
#include "platform/vb/clock.h"

#include <utility>

namespace vb {

namespace {

std::function<QDateTime()>& installedClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

}  // namespace

void setClock(std::function<QDateTime()> clock) {
    installedClock() = std::move(clock);
}

void resetClock() {
    installedClock() = nullptr;
}

QDateTime currentDateTime() {
    const auto& clock = installedClock();
    QDateTime now = clock ? clock() : QDateTime::currentDateTime();
    return now.toLocalTime();
}

OleDate Now() {
    return toOleDate(currentDateTime());
}

OleDate Date() {
    qint64 days;
    int seconds;
    splitOleDate(Now(), days, seconds);
    // Date keeps the day with zero seconds (midnight); Time below keeps the seconds of the day
    // with day zero.
    return joinOleDate(days, 0);
}

OleDate Time() {
    qint64 days;
    int seconds;
    splitOleDate(Now(), days, seconds);
    return joinOleDate(0, seconds);
}

}  // namespace vb

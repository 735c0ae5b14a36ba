#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/vb/ole_date.h"

// The arithmetic of the alarm tab of the appointment window: the distance of the alarm
// before the appointment's begin in days, hours or minutes, the distance of the begin from
// now, and the colour of the alarm's state.
namespace booking {

// The units of the distance list, by entry.
enum AlarmUnit : int { kAlarmDays = 0, kAlarmHours = 1, kAlarmMinutes = 2 };

// The colours of the distance label's background.
inline constexpr qint32 kAlarmBegunColor = 3166463;  // the appointment has begun
inline constexpr qint32 kAlarmPassedColor = 49407;   // the alarm time has passed
inline constexpr qint32 kAlarmComingColor = 49152;   // the alarm is still to come

// "45 minutes before appointment", "2 hours after appointment", "3 days before
// appointment": the begin's distance from now, counted as changes of the clock's minute.
QString AppointmentDistanceText(vb::OleDate begin, vb::OleDate now);

struct AlarmDistance {
    qint64 distance = 0;
    int unit = kAlarmMinutes;
};

// The distance of an alarm before the begin as the tab shows it: below 24 hour changes in
// minutes (below 60) or whole hours, otherwise in whole days.
AlarmDistance DeriveAlarmDistance(vb::OleDate alarm, vb::OleDate begin);

// The alarm `distance` units before begin: days may hold fractions, hours and minutes are
// taken to whole numbers (halves to even). None without a unit (the fields stay as they
// are), for hours or minutes beyond 32767 and for an alarm outside the range of dates.
std::optional<vb::OleDate> AlarmFromDistance(vb::OleDate begin, double distance,
                                             std::optional<int> unit);

// The background of the distance label; nullopt for the button face (no alarm date).
std::optional<qint32> AlarmStateColor(vb::OleDate begin, std::optional<vb::OleDate> alarm,
                                      vb::OleDate now);

// The alarm time stepped by one slot: aligned down to the slot grid first, then one slot
// later (up) or earlier, within the day.
vb::OleDate StepAlarmTime(vb::OleDate time, int slotMinutes, bool up);

}  // namespace booking

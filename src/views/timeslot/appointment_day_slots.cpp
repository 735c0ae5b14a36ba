#include "views/timeslot/appointment_day_slots.h"

#include <algorithm>
#include <cmath>

namespace timeslot {

namespace {

int secondsOfDay(vb::OleDate value) {
    qint64 days;
    int seconds;
    vb::splitOleDate(value, days, seconds);
    return seconds;
}

// The slot number of a minute count, with the small tolerance that keeps a time lying
// exactly on a slot boundary in the slot it opens (begin) or closes (end).
int slotOf(int minutes, int slotMinutes, double tolerance) {
    return static_cast<int>(
        std::floor(static_cast<double>(minutes) / static_cast<double>(slotMinutes) + tolerance));
}

}  // namespace

qint64 DaySerial(vb::OleDate value) {
    qint64 days;
    int seconds;
    vb::splitOleDate(value, days, seconds);
    return days;
}

int MinutesFromDayStart(vb::OleDate dayStart, vb::OleDate value) {
    // Minute changes of the clock between the two times of day, as the language's
    // DateDiff("n") counts them.
    return secondsOfDay(value) / 60 - secondsOfDay(dayStart) / 60;
}

int BeginSlotRow(const SlotRows& rows, vb::OleDate begin) {
    const int slot = std::max(rows.slotMinutes, 1);
    return rows.firstSlotRow + slotOf(MinutesFromDayStart(rows.dayStart, begin), slot, 0.001);
}

int EndSlotRow(const SlotRows& rows, vb::OleDate end) {
    const int slot = std::max(rows.slotMinutes, 1);
    return rows.firstSlotRow + slotOf(MinutesFromDayStart(rows.dayStart, end), slot, -0.001);
}

QList<DaySlots> AppointmentDaySlots(const SlotRows& rows, vb::OleDate firstDay, int lastDay,
                                    vb::OleDate begin, vb::OleDate end) {
    QList<DaySlots> result;
    if (lastDay < 0 || rows.rowCount <= rows.firstSlotRow) {
        return result;
    }
    const qint64 first = DaySerial(firstDay);
    qint64 d1 = DaySerial(begin) - first;
    qint64 d2 = DaySerial(end) - first;
    int r1 = BeginSlotRow(rows, begin);
    int r2 = EndSlotRow(rows, end);
    if (d1 < 0) {
        d1 = 0;
        r1 = rows.firstSlotRow;
    }
    if (d2 > lastDay) {
        d2 = lastDay;
        r2 = rows.lastRow();
    }
    if (d1 > d2) {
        return result;  // wholly outside the shown days
    }
    if (d1 == d2) {
        r2 = std::max(r2, r1);
        if (r1 > rows.lastRow() || r2 < rows.firstSlotRow) {
            return result;
        }
    }
    for (qint64 d = d1; d <= d2; ++d) {
        const int from = d == d1 ? r1 : rows.firstSlotRow;
        const int to = d == d2 ? r2 : rows.lastRow();
        if (from > rows.lastRow() || to < rows.firstSlotRow) {
            continue;
        }
        result.append(DaySlots{static_cast<int>(d), std::max(from, rows.firstSlotRow),
                               std::min(to, rows.lastRow())});
    }
    return result;
}

}  // namespace timeslot

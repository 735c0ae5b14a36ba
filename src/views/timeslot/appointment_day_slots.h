#pragma once

#include <QList>

#include "platform/vb/ole_date.h"

// Where an appointment lies in the grid of a view of several days: on which shown days,
// and on which slot rows of each. The week views share this arithmetic: the one-week plan
// (seven days from a Monday), the week of one resource and the week of one person (N + 1
// days from the shown date).
namespace timeslot {

// The slot rows of a view: row `firstSlotRow` shows the time `dayStart`, each further row
// one slot of `slotMinutes` later; the grid's last row is `rowCount` - 1.
struct SlotRows {
    int firstSlotRow = 0;  // the layout's fixed row count
    int rowCount = 0;
    vb::OleDate dayStart = 0;
    int slotMinutes = 15;

    int lastRow() const { return rowCount - 1; }
};

// The rows an appointment covers on one shown day (day 0 is the first shown day),
// clipped to the slot rows.
struct DaySlots {
    int day = 0;
    int firstRow = 0;
    int lastRow = 0;

    bool operator==(const DaySlots&) const = default;
};

// The whole minutes of the clock from `dayStart` to the time of day of `value` (negative
// for a time before the day start).
int MinutesFromDayStart(vb::OleDate dayStart, vb::OleDate value);

// The row of the slot in which an appointment beginning at `begin` starts, and the row of
// the slot in which one ending at `end` ends (the slot before the end time), counted on
// the appointment's own day; either may lie outside the slot rows.
int BeginSlotRow(const SlotRows& rows, vb::OleDate begin);
int EndSlotRow(const SlotRows& rows, vb::OleDate end);

// The runs of slot rows that the appointment from `begin` to `end` covers on the shown
// days 0 to `lastDay` counted from `firstDay` (a date without time), in day order:
// - a start before the first shown day counts as the first slot row of day 0, an end after
//   the last shown day as the last row of day `lastDay`;
// - the first day runs from the start row, the last day to the end row, the days between
//   over all slot rows;
// - on a single day the end row is at least the start row, so a short or empty
//   appointment still covers its start slot;
// - a run that lies wholly before the first slot row or after the last row is left out
//   (so an appointment ending at midnight covers nothing of the next day, and one lying
//   outside the day's hours nothing at all).
QList<DaySlots> AppointmentDaySlots(const SlotRows& rows, vb::OleDate firstDay, int lastDay,
                                    vb::OleDate begin, vb::OleDate end);

// The calendar day of a date as a whole day number (its serial without the time).
qint64 DaySerial(vb::OleDate value);

}  // namespace timeslot

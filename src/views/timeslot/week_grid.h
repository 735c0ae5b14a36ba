#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

#include "platform/vb/ole_date.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_fill_steps.h"

namespace ui {
class GridModel;
}
namespace calendar {
class FrmTerminliste;
}

// Steps on the calendar grid that the week views share: the day columns of the views of
// N + 1 days (the week of one resource and of one person), the hiding of columns without
// bookings and the scroll position kept as a time of day.
namespace timeslot {

// The string-table ids of the week headers' "time" and "calendar week".
inline constexpr int kTextTime = 282;
inline constexpr int kTextCalendarWeek = 296;

// Lays out the grid of a view of N + 1 days with the window's events off and the grid not
// drawn: the week header rows ("calendar week" over the time column, "time" in its third
// row), the time column and dayCount + 1 day columns, the calendar view controls; then
// `viewSteps` (the view's own controls and day range), the slot rows, the header row 0
// merged and the cells aligned.
void LayOutDayColumns(calendar::FrmTerminliste& w, int dayCount,
                      const std::function<void()>& viewSteps);

// The fill of a view of N + 1 days: the days from the shown date that have a column.
struct DayColumnsFill : WeekFillState {
    vb::OleDate firstDay = 0;  // the shown date
    int lastDay = 0;           // the last day with a column, counted from 0

    // Writes the headers of the day columns of days 0 to dayCount that the grid has
    // (WriteDayColumnHeaders, with `resourceId` in the cell map).
    void writeHeaders(int dayCount, qint32 resourceId);
    // The day ranges of the slot rows that an appointment covers in the day columns.
    QList<DaySlots> daySlots(const WeekAppointment& a) const;
};

// True when a view of N + 1 days can be filled: the date box holds a date (otherwise the
// box that asks for the week's start date is shown) and the grid has its columns.
bool DayColumnsFillable(calendar::FrmTerminliste& w);

// Makes room for printCapacity print lines and makes the week schedule's name, " > ", the
// date box's text, " : " and `name` the print title.
void ShowDayColumnsPrintTitle(calendar::FrmTerminliste& w, int printCapacity, const QString& name);

// A fill of the days from the shown date (gCurrentDate).
DayColumnsFill ShownDaysFill(calendar::FrmTerminliste& w);

// The slot rows of the grid as the current layout made them (gDayStart, gSlotMinutes).
SlotRows GridSlotRows(calendar::FrmTerminliste& w);

// The last day (counted from 0) for which the laid-out grid has a day column, at most
// `dayCount`.
int LastDayColumn(calendar::FrmTerminliste& w, int dayCount);

// The headers of the day columns of days 0 to lastDay from `firstDay`: row 0 the calendar
// week number, row 1 the short weekday name (orange on a worked Saturday or Sunday), row
// 2 the day and month (DayColumnDateText); where the columns are too narrow for them,
// FitTableToForm shortens the names to two letters and breaks the dates into two lines;
// ColData the day's serial number; width StdColWidth, or 0 for a weekday that is not
// worked. Header row 0 of the cell map gets the day's serial number and `resourceId`.
void WriteDayColumnHeaders(calendar::FrmTerminliste& w, vb::OleDate firstDay, int lastDay,
                           qint32 resourceId);

// The width of a shown day column: StdColWidth, or the grid's default width while the
// window has not been fitted yet (a width of 0 would hide the column for good, since the
// fit shares the width only among the columns already shown).
int ShownColumnWidth(const calendar::FrmTerminliste& w);

// Gives the back colour `color` to one cell, fixed cells included.
void SetCellBackColor(ui::GridModel& grid, int row, int col, qint32 color);

// Marks column `col` in header row 0 of the cell map as holding a booking when the columns
// without bookings are hidden (preference) and the appointment's type is not the "XXX"
// type (gXXXStatusId).
void MarkColumnBooked(calendar::FrmTerminliste& w, int col, qint16 type);

// Hides (width 0) every data column whose header in the cell map carries no booking mark.
void HideUnbookedColumns(calendar::FrmTerminliste& w);

// Scrolls the grid back to the time of day of TopRowTime (the time label of the top row
// the user scrolled to), when it holds a time and that row lies in the scrolling rows.
void RestoreTopRowTime(calendar::FrmTerminliste& w);

// The mark in header row 0 of the cell map that a column holds a booking.
inline constexpr qint32 kColumnBooked = -1;

}  // namespace timeslot

#pragma once

#include <QtGlobal>

namespace calendar {
class FrmTerminliste;
}

// The one-week plan (view 9): Monday to Sunday of the shown date's week, each day a block
// of columns, one column per resource of the calendar page, one row per time slot.
namespace timeslot {

// The title of the error box of the layout.
inline constexpr const char* kWeekLayoutErrorTitle = "Error while preparing the week view";

// Lays out view 9 for the page CurrentPageId: three header rows (weekday, date,
// resource), the time column, seven day blocks of the page's resources (every defined
// resource for a page without a list; only resource ResIndex when it is 0 or more), the
// slot rows of the current day range, and the resource picker. Sets SelectedResource.
// Nothing without resources.
void InitWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex);

// Fills view 9 for the week of gCurrentDate: day headers (days not worked hidden), the
// appointments that overlap the week placed cell by cell in their resources' columns of
// every day they touch, and the print lines grouped by day. ResId 0 or more reads only
// that resource's appointments, otherwise those of the page's columns. Ends with the four
// view options switched off. Nothing without resources, without a date in the date box or
// without a layout.
void Fill_WeekTable(calendar::FrmTerminliste& w, qint16 ResId);

// The number of columns of each day block of a laid-out one-week plan (0 without data
// columns): the layout gives every day the same columns, so a day block is found from the
// column's position, never from the resource ids of the columns.
int WeekBlockWidth(calendar::FrmTerminliste& w);

}  // namespace timeslot

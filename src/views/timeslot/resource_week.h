#pragma once

#include <QString>
#include <QtGlobal>

namespace calendar {
class FrmTerminliste;
}

// The week of one resource (view 8): the appointments of one resource over N + 1
// consecutive days from the shown date, one column per day, one row per time slot.
namespace timeslot {

// The text and title of the box shown when the date box holds no date.
inline constexpr const char* kEnterWeekStartDate =
    "Please enter the start date for the week schedule.";
// The title of the box of a query that failed.
inline constexpr const char* kFillScheduleErrorTitle = "Error filling schedule";

// Lays out view 8: three header rows (calendar week, weekday, day and month), the time
// column and N + 1 day columns, the day range and slot length of the shown page, and the
// resource picker. Resources is a resource list whose first entry names the resource
// ("D3;"), or empty: SelectedResource then becomes -2 unless the shown page is a page of
// this view. Nothing without resources.
void InitResourceWeekTable(calendar::FrmTerminliste& w, const QString& Resources);

// Fills view 8 with the appointments of resource ResIndex (resource 0 for an id outside
// the resources): day headers, the appointments placed cell by cell on every day they
// touch, the print lines grouped by day. Without a date in the date box it asks for one
// and changes nothing.
void Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex);

}  // namespace timeslot

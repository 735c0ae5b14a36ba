#pragma once

#include <QtGlobal>

namespace calendar {
class FrmTerminliste;
}

// The week of one person (view 11): all appointments of one person over N + 1 consecutive
// days from the shown date, whatever their resources, one column per day, one row per time
// slot of the widest day of the day-plan and one-week pages.
namespace timeslot {

// Lays out view 11: the headers and day columns of the week of one resource over the day
// range and common slot length of all day-plan and one-week pages. The page tab, the
// resource picker and SelectedResource stay as they are. Nothing without resources.
void InitPatWeekTable(calendar::FrmTerminliste& w);

// Fills view 11 with the appointments of person Patient_Id: day headers, each
// appointment's day ranges written as blocks in query order (a later appointment
// overwrites an earlier one where they meet), and the print lines grouped by day.
// Nothing for a person id below 1; without a date in the date box it asks for one.
void Fill_PatWeekTable(calendar::FrmTerminliste& w, qint32 Patient_Id);

}  // namespace timeslot

#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// The arithmetic of the calendar window's date navigation, apart from the window.
namespace calendar {

// True when the weekday (1 Sunday .. 7 Saturday) is worked: its Enabled flag in gWeekdays
// is exactly -1. A weekday missing from the model counts as closed.
bool IsWorkedWeekday(int weekday);

// One day back (Index 0) or forward (Index 1) from date, then up to three more steps in
// the same direction while the day falls on a closed weekday; after the third extra step
// the day is taken as it is, so that a week without worked days still moves.
vb::OleDate DayStep(vb::OleDate date, int Index);

// Seven days back (Index 0) or forward (Index 1); closed days are not skipped.
vb::OleDate WeekStep(vb::OleDate date, int Index);

// One calendar month back (Index 0) or forward (Index 1); a day that the target month
// lacks becomes its last day.
vb::OleDate MonthStep(vb::OleDate date, int Index);

// The text id of the word for a day `days` away from today (162 the day before
// yesterday .. 166 the day after tomorrow); 0 for any other distance.
int RelativeDayTextId(qint64 days);

// The condition that selects the appointments overlapping the day `date`:
// " Datum_Beginn < " next midnight " AND Datum_Ende > " this midnight, as SQL literals.
QString BuildDayFilter(vb::OleDate date);

}  // namespace calendar

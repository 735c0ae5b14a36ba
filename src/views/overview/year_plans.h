#pragma once

#include "platform/vb/ole_date.h"

namespace calendar {
class FrmTerminliste;
}

// The year plans: by weeks (view 15: 52 week rows of seven weekday columns from the
// Monday of the shown date's week) and by months (view 16: 31 day rows of twelve month
// columns over the shown date's year), one cell per day with its appointments.
namespace overview {

void InitYearTableWeeks(calendar::FrmTerminliste& w);
void InitYearTableMonths(calendar::FrmTerminliste& w);
void Fill_YearTableWeeks(calendar::FrmTerminliste& w);
void Fill_YearTableMonths(calendar::FrmTerminliste& w);

// The number of days the plan by months shows from 1 January of `year`'s first day: the
// whole year, leap day included.
int YearPlanDays(vb::OleDate firstDay);

}  // namespace overview

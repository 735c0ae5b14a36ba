#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

#include "views/overview/year_person_texts.h"
#include "views/overview/year_plan_rows.h"

// The texts of the days of a year plan: each day's own first line, then a line for each
// appointment on the day, in the order of the rows.
namespace overview {

struct YearDay {
    QString text;
    qint32 last = -1;  // the row of the last appointment on the day; -1 for none
    qint32 color = 0;  // that appointment's colour
};

// The days from `firstDay` (whole days of the OLE calendar) on, one for each of
// `firstLines`, with the lines of the appointments of `year` that touch them. A line holds
// the begin time on the appointment's first day in the plan (not for a day note), a "."
// for a pattern appointment, a "*" for an appointment without a person of a type that
// takes persons, the type's name, the person's text (`persons`), the note, and the
// resources and services (AppendResourcesAndServices). Each part that repeats (a type, a
// person, a resource list, a time) is worked out once, and each day's text is made at its
// full length at once.
std::vector<YearDay> ComposeYearDays(const YearAppointments& year, const YearPersonTexts& persons,
                                     const std::vector<QString>& firstLines, qint64 firstDay);

}  // namespace overview

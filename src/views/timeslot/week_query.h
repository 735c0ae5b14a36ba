#pragma once

#include <QString>

#include "platform/vb/ole_date.h"

// The appointment queries of the week views.
namespace timeslot {

// "SELECT" with the columns of the cell texts (the optional person columns of the
// preferences that are on), "FROM (Termine LEFT JOIN Patienten ...) WHERE": the head of
// the queries of the one-week plan and the week of one resource.
QString WeekAppointmentSelect();

// " Datum_Ende > first AND Datum_Beginn < end" for the appointments that overlap the days
// from `first` to `end` (both dates without time), with the condition that lets the
// database read only the index range of those days.
QString WeekOverlapCondition(vb::OleDate first, vb::OleDate end);

// " AND Termine.Basic = -1" while only pattern appointments are shown (`basicOnly`), then
// " AND Status_id <> " and the day-note type: the conditions every week view adds.
QString WeekViewConditions(bool basicOnly);

// " ORDER BY" by calendar day, pattern appointments first within a day, then by start, the
// longer first, the one edited earlier first; without the day and pattern grouping while
// the view is refilled for printing as text.
QString WeekOrderBy(bool printAsText);

}  // namespace timeslot

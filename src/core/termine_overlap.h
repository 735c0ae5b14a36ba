#pragma once

#include <QString>

#include "core/sql_condition.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

namespace core {

// Overlap queries on Termine ("Datum_Beginn < end AND Datum_Ende > start") can't read an
// index range by themselves: either bound alone reaches back to the first appointment or
// forward to the last. Two indexes give them one:
//   - the index Datum_Beginn (with Datum_Ende): an appointment of at most
//     kLongAppointmentDays that overlaps the window starts within kLongAppointmentDays
//     before the window's start, and its end is tested in the index;
//   - the filtered index LongAppointments on (Datum_Ende, Datum_Beginn) holds only the few
//     longer rows (vacations, absences over several days), so that those that reach into
//     the window are found by their end, and those that begin after it (next year's
//     vacations) are passed over inside the index.
// An overlap query adds TermineOverlapFilter(start, end) to its conditions; the rows it
// returns stay exactly those of its own conditions.

// Appointments longer than this many days are found through the filtered index.
inline constexpr double kLongAppointmentDays = 1.0;

// The name of the filtered index of the long appointments.
inline constexpr const char* kLongAppointmentsIndex = "LongAppointments";

// Creates the filtered index of the long appointments on Termine, through which the long
// half of an overlap query reads only the few rows longer than a day.
void createTermineOverlapIndex(db::Database& database);

// The condition to add with " AND " to a query that selects the rows of `table` (Termine,
// or another table of its columns) overlapping the time from `start` to `end`. It names
// the table's key as "table.Kennummer" and selects a superset of the overlapping rows
// (bounds widened by a minute), so that the query's own overlap test, with its tolerance,
// still decides every row.
QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end,
                             const QString& table = QStringLiteral("Termine"));

// The same condition with its bounds as "?" parameters, for queries that run in loops
// (one statement text for every window, so the translation cache keeps one entry).
SqlCondition TermineOverlapCondition(vb::OleDate start, vb::OleDate end,
                                     const QString& table = QStringLiteral("Termine"));

}  // namespace core

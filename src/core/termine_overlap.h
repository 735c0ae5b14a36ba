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
// forward to the last. An index range needs both bounds on one column, and a row's end is
// at most its start plus its length, so the rows are read by classes of length:
//   - the index Datum_Beginn (with Datum_Ende): an appointment of at most
//     kLongAppointmentDays that overlaps the window starts within kLongAppointmentDays
//     before the window's start, and its end is tested in the index;
//   - filtered indexes on (Datum_Ende, Datum_Beginn), one per class of longer rows
//     (vacations, absences, blocked periods), each holding only the rows of its class: a
//     row of at most `maxDays` that overlaps the window ends before the window's end plus
//     `maxDays`, so each class reads the range of ends from the window's start to there.
//     Only the last class, of rows longer than a year, has no upper bound; it holds
//     hardly any rows.
// An overlap query adds TermineOverlapFilter(start, end) to its conditions; the rows it
// returns stay exactly those of its own conditions.

// Appointments longer than this many days are found through the filtered indexes.
inline constexpr double kLongAppointmentDays = 1.0;

// One class of long appointments: longer than `minDays`, at most `maxDays` (0: no limit).
struct LongAppointmentClass {
    int minDays;
    int maxDays;
    const char* index;  // the filtered index of the class on Termine
};

inline constexpr LongAppointmentClass kLongAppointmentClasses[] = {
    {1, 31, "LongAppointments31"},
    {31, 366, "LongAppointments366"},
    {366, 0, "LongAppointmentsLonger"},
};

// The filtered index of all long appointments that files made before the classes had; the
// schema update replaces it by the classes' indexes.
inline constexpr const char* kFormerLongAppointmentsIndex = "LongAppointments";

// Creates the filtered indexes of the long appointments on Termine that are missing, and
// drops the former single one. Gives the names of the indexes made ("Termine.<index>").
QStringList createTermineOverlapIndexes(db::Database& database);

// The condition to add with " AND " to a query that selects the rows of `table` (Termine,
// or another table of its columns) overlapping the time from `start` to `end`. It names
// the table's key as "table.Kennummer" and selects a superset of the overlapping rows
// (bounds widened by a minute), so that the query's own overlap test, with its tolerance,
// still decides every row.
QString TermineOverlapFilter(vb::OleDate start, vb::OleDate end,
                             const QString& table = QStringLiteral("Termine"));

// The same selection in two parts that together give the rows of TermineOverlapFilter:
// `shortRows`, the rows of at most kLongAppointmentDays as a plain range of begin dates
// (so that a query can read them from one index alone, no table row looked up), and
// `longRows`, the longer ones through the length classes' indexes. Every row meets exactly
// one of them, so a UNION ALL of the two selections gives each row once.
struct TermineOverlapBranches {
    QString shortRows;
    QString longRows;
};
TermineOverlapBranches TermineOverlapSplit(vb::OleDate start, vb::OleDate end,
                                           const QString& table = QStringLiteral("Termine"));

// The same condition with its bounds as "?" parameters, for queries that run in loops
// (one statement text for every window, so the translation cache keeps one entry).
SqlCondition TermineOverlapCondition(vb::OleDate start, vb::OleDate end,
                                     const QString& table = QStringLiteral("Termine"));

}  // namespace core

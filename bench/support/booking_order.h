#pragma once

#include <sqlite3.h>

#include <QByteArray>
#include <vector>

// Appointments written as a practice's file holds them: in the order in which they were
// booked, each some weeks before its day, so that one day's rows lie scattered over the file
// instead of side by side as in a file written day after day. Such a file has no statistics
// for the query planner either: the program never makes any, so a fixture that stands for a
// practice's file is built without ANALYZE.
namespace bench {

// An appointment is booked at most eight weeks before it begins.
inline constexpr double kBookedAheadDays = 56.0;

// An appointment before it is written: no note, nobody present.
struct PlannedAppointment {
    double begin = 0;
    double end = 0;
    int person = 0;
    QByteArray resources;
    int status = 0;
};

// Writes `rows` into Termine in the order of their booking: each is booked at a moment up to
// kBookedAheadDays before its beginning, drawn by a generator seeded with `seed` (the same
// file on every run), and that moment is also its last edit.
void writeInBookingOrder(sqlite3* handle, const std::vector<PlannedAppointment>& rows,
                         unsigned seed);

}  // namespace bench

#pragma once

#include <QString>

#include "booking/termin_statement.h"
#include "platform/vb/ole_date.h"

// The database of the booking benchmarks: 200,000 appointments of 40 resources, twelve a
// day Monday to Friday from two years before "today" on (all of them before it), every
// tenth with a due alarm for all workstations or for workstation 1 or 2. The rows lie in
// the order of their booking and the file has no planner statistics, as a practice's file
// (booking_order.h). Generated once into the temporary folder and reused by later runs.
namespace bench {

inline constexpr int kBookingAppointments = 200000;
inline constexpr int kBookingAlarms = 20000;
inline constexpr int kBookingResources = 40;

// The day the booking benchmarks take as today.
vb::OleDate bookingToday();

// The fixture's file, and its generation when no complete one is there.
QString bookingFixtureFile();
void ensureBookingFixture();

// The appointment window's values of an appointment on one resource without type, for
// `person` (0 for none; 1, the dummy person, blocks the slot for others).
booking::TerminStatementParts resourceParts(int resource, int person = 0);

// Appointments of one resource after "today" whose times overlap another's of the same
// resource (a double booking), in the database at `path`.
long long overlappingBookings(const QString& path);

}  // namespace bench

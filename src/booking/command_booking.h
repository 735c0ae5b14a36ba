#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// Booking from another program's command line: the command line's two formats and the
// booking of one appointment at the first free time of a day. These procedures show
// nothing; the command-line commands show their errors.
namespace booking {

// A command line split into its command word and its parameter: one leading "-" and then
// one leading "/" dropped, the word before the first ":" trimmed and upper-cased, the
// parameter after it trimmed with its case kept. Without ":" the whole text is the word.
struct CommandLineCommand {
    QString word;
    QString parameter;
};
CommandLineCommand ParseCommandLine(const QString& commandLine);

// The booking parameters: items "KEY=value" separated by ";".
struct BookingParameters {
    qint16 resource = 0;
    bool resourceGiven = false;  // an item named the resource
    QString surname, firstName, company;
    vb::OleDate start = 0;  // the day and, when given, the earliest time
};

// Reads the items: keys upper-cased but not trimmed, values as they stand, unknown keys and
// items without "=" ignored, the later of two equal keys wins. A start that is no date is
// ignored (today stays). A resource beyond 16 bits raises VbError 6.
BookingParameters ParseBookingParameters(const QString& parameters, vb::OleDate today);

// One appointment of a resource that touches the day, as the free-time search reads it.
struct BusyTime {
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
};

// The free-time search on the minute map of the day of `start`: 08:00 to 20:00 bookable,
// every busy time blocks its cells (begin minute up to, not including, its end minute).
// The start of the first free stretch of at least slotMinutes from the time of `start`
// on, or 0 when there is none.
vb::OleDate FirstFreeStretch(const QList<BusyTime>& busy, vb::OleDate start, int slotMinutes);

// Reads the resource's appointments (day notes left out) that touch the day of `start`
// and end after it, and runs FirstFreeStretch on them. Raises the database's errors.
vb::OleDate FindFreeTimeSlot(db::Database& database, qint16 resourceId, vb::OleDate start,
                             int slotMinutes);

// What a command-line booking did.
enum class CommandOutcome {
    Booked,
    NoResource,  // the resource is missing or not one of the loaded, active resources
    NoFreeTime,  // the day has no free stretch of a slot length from the start on
    Failed,      // a statement failed; `error` says why
};

struct CommandBooking {
    CommandOutcome outcome = CommandOutcome::Failed;
    qint32 personId = 0;        // the person found or created; 0 for none
    vb::OleDate slot = 0;       // the booked start; 0 when nothing was booked
    qint32 terminId = -1;       // the booked appointment
    QString error;              // the error that stopped it; empty when none did
    bool searchFailed = false;  // the error came from the free-time search
};

// True when `resourceId` is one of the loaded resources and active: the only ones a view
// can show, so the only ones a booking from outside may use.
bool IsBookableResource(qint16 resourceId);

// Books one appointment in one write transaction: refuses a resource that is not bookable
// before anything is read; searches the first free stretch of a slot length; finds the
// person (surname and first name, else company; none without either), creating it when
// missing; inserts the appointment. Two workstations booking at once never get the same
// minutes and create the same new person once. A refusal, no free time or a failure
// writes nothing.
CommandBooking BookByCommand(db::Database& database, const BookingParameters& parameters,
                             int slotMinutes);

}  // namespace booking

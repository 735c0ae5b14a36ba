#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "booking/booking_result.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The writes that start from the calendar grid: presence marks, deletions, giving a
// person to a slot and dragging appointments. Each takes the window's values, runs its
// re-check and its writes in one transaction and returns what happened; the window asks
// its questions before and shows the result after.
namespace booking {

// What a presence mark left: the arrival stored after it (0 or less: none).
struct PresenceResult : BookingResult {
    qint32 arrival = 0;
};

// Sets the presence mark of an appointment in one statement. Mark 1 (present) stamps the
// arrival (seconds since midnight) only when none is stamped yet, so two workstations
// marking the same arrival keep the first one. Refused when the appointment is gone.
PresenceResult SetPresenceMark(db::Database& database, qint32 terminId, int mark,
                               qint32 arrivalSeconds);

// Deletes one appointment. With freePattern, a pattern appointment (Basic) whose person
// is 0 or more is freed instead (person -1, empty note): rowsWritten 1, else rowsDeleted 1.
// Refused when the appointment is gone. The change log records 'Löschen' either way.
BookingResult DeleteTermin(db::Database& database, qint32 terminId, bool freePattern,
                           const QString& who);

// Deletes the listed appointments, except pattern appointments with a person, which are
// freed (person -1, note Null); all or nothing.
BookingResult DeleteTerminRange(db::Database& database, const QList<qint32>& ids,
                                const QString& who);

// Deletes the person's appointments that overlap the day (pattern appointments are freed,
// person -1 and an empty note); rowsDeleted + rowsWritten is the count handled.
BookingResult DeletePersonDay(db::Database& database, qint32 patId, vb::OleDate day,
                              const QString& who);

// Gives person newPatId to appointment terminId, but only while the appointment still
// holds shownPatId (the person the window showed; 0 or less for none): refused when
// another workstation changed it meanwhile. Moves the edit stamp.
BookingResult AssignPerson(db::Database& database, qint32 terminId, qint32 shownPatId,
                           qint32 newPatId, vb::OleDate now);

// Books a new appointment for person patId on one resource from begin to end, after the
// overlap re-check of that resource (the row a collision would cover is named in the
// reason). terminId of the result is the new row's id.
BookingResult InsertPersonTermin(db::Database& database, vb::OleDate begin, vb::OleDate end,
                                 qint32 patId, qint32 resourceId, vb::OleDate now);

// A drop of dragged appointments: each is moved (or copied) by offset and, when the
// resource changes, written with the new resource in place of the old.
struct DropRequest {
    QList<qint32> ids;                     // the dragged appointments, each once
    bool copy = false;                     // copy rather than move
    vb::OleDate offset = 0;                // the time shift (whole seconds)
    qint32 oldResource = -1;               // the resource dragged from
    qint32 newResource = -1;               // the resource dropped on
    bool allowCollisions = false;          // the preference: covering anything is allowed
    QList<qint32> acceptedCover;           // appointments without a person the user agreed to cover
    bool patSimultaneousProhibit = false;  // a person may not have two appointments at once
    vb::OleDate now = 0;
    QString who;  // the workstation name for the change log
};

// Writes the drop in one transaction after re-checking every target interval: an
// appointment with a person covered gives Collision, one without a person that the user
// was not shown gives Collision, a person booked twice at once (with the prohibition on)
// gives Collision; nothing is written then. Appointments deleted meanwhile are passed
// over. rowsWritten is the number of rows moved or copied.
BookingResult DropTermine(db::Database& database, const DropRequest& request);

// The resource list with every "D" entry of oldId replaced by newId.
QString ReplaceResourceEntry(const QString& resources, qint32 oldId, qint32 newId);

}  // namespace booking

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "booking/booking_result.h"
#include "booking/collision_recheck.h"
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

// What a single deletion did or tried: `freeing` when it changed a pattern appointment
// rather than deleting it (also when that change failed).
struct DeleteTerminResult : BookingResult {
    bool freeing = false;
};

// Deletes one appointment. With freePattern, a pattern appointment (Basic) whose person
// is 0 or more is freed instead (person -1, empty note): rowsWritten 1, else rowsDeleted 1.
// Refused when the appointment is gone. The change log records 'Löschen' either way.
DeleteTerminResult DeleteTermin(db::Database& database, qint32 terminId, bool freePattern,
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
// another workstation changed it meanwhile, and refused when the person no longer exists.
// Inside the same transaction another person's appointment or one of a type that may not
// be overbooked on the slot's resources and time gives Collision (text 501, unless the
// preference AllowCollisions is on), and with patSimultaneousProhibit so does another
// appointment of the person at that time. Moves the edit stamp.
BookingResult AssignPerson(db::Database& database, qint32 terminId, qint32 shownPatId,
                           qint32 newPatId, bool patSimultaneousProhibit, vb::OleDate now);

// Books a new appointment for person patId on one resource from begin to end, after the
// overlap re-check of that resource (any row there gives Collision, text 501), the check
// that the person still exists and, with patSimultaneousProhibit, the person's own double
// booking, all inside the insert's transaction. terminId of the result is the new row's id.
BookingResult InsertPersonTermin(db::Database& database, vb::OleDate begin, vb::OleDate end,
                                 qint32 patId, qint32 resourceId, bool patSimultaneousProhibit,
                                 vb::OleDate now);

// A drop of dragged appointments: each is moved (or copied) by offset and, when the
// resource changes, written with the new resource in place of the old.
struct DropRequest {
    QList<qint32> ids;                     // the dragged appointments, each once
    QList<SeenRow> shown;                  // the dragged and covered rows as the view showed them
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

// Writes the drop in one transaction. A dragged appointment that the drop would leave with
// its begin, end and resources (no offset, and no entry of the old resource to replace) is
// passed over: neither written, stamped nor logged, and a drop of such rows alone writes
// nothing (Done, rowsWritten 0). A dragged appointment that is gone or carries another
// edit stamp than `shown` holds for it was changed since the view was filled: the drop is
// Refused with the "changed elsewhere" text. Then every target interval is re-checked: an
// appointment with a person covered gives Collision, one without a person that the user
// was not shown unchanged gives Collision, a person booked twice at once (with the
// prohibition on) gives Collision; nothing is written then. rowsWritten is the number of
// rows moved or copied.
BookingResult DropTermine(db::Database& database, const DropRequest& request);

// The resource list with every "D" entry of oldId replaced by newId.
QString ReplaceResourceEntry(const QString& resources, qint32 oldId, qint32 newId);

}  // namespace booking

/*
 * Adapts the booking procedures to the appointment grid. Each BookingGridWrites method fills a
 * procedure's inputs from program globals: the shared connection gDB, the station name, the
 * collision and simultaneous-person settings, and the current time. It then maps the procedure's
 * result into a GridWriteResult. toWindow copies the common fields, deletion adds rowsFreed, and
 * setPresence and deleteTermin each add one field of their own. bookingGridWrites hands out one
 * shared instance.
 */
#include "booking/grid_write_service.h"

#include <QDateTime>

#include "booking/collision_check.h"
#include "booking/grid_writes.h"
#include "booking/termin_text.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/workstation_name.h"
#include "platform/vb/clock.h"

namespace booking {

namespace {

// Maps the four outcomes one to one. Any other value leaves out.outcome as GridWriteResult
// default-initialises it.
GridWriteResult toWindow(const BookingResult& result) {
    GridWriteResult out;
    switch (result.outcome) {
        case Outcome::Done:
            out.outcome = GridWriteResult::Done;
            break;
        case Outcome::Refused:
            out.outcome = GridWriteResult::Refused;
            break;
        case Outcome::Collision:
            out.outcome = GridWriteResult::Collision;
            break;
        case Outcome::Failed:
            out.outcome = GridWriteResult::Failed;
            break;
    }
    out.reason = result.reason;
    out.terminId = result.terminId;
    out.rowsDeleted = result.rowsDeleted;
    out.rowsWritten = result.rowsWritten;
    return out;
}

// Deletions report the rows they freed as written rows.
GridWriteResult deletion(const BookingResult& result) {
    GridWriteResult out = toWindow(result);
    // rowsWritten stays copied as well; rowsFreed repeats the same count for the window.
    out.rowsFreed = result.rowsWritten;
    return out;
}

}  // namespace

GridWriteResult BookingGridWrites::setPresence(qint32 terminId, int mark) {
    // The clock's time of day in whole seconds, with milliseconds dropped by integer division:
    // 09:30:15.750 gives 34215.
    const qint32 seconds = vb::currentDateTime().time().msecsSinceStartOfDay() / 1000;
    const PresenceResult result = SetPresenceMark(core::gDB, terminId, mark, seconds);
    GridWriteResult out = toWindow(result);
    out.arrival = result.arrival;
    return out;
}

GridWriteResult BookingGridWrites::deleteTermin(qint32 terminId, bool freePattern) {
    const DeleteTerminResult result =
        DeleteTermin(core::gDB, terminId, freePattern, core::gStationName);
    GridWriteResult out = deletion(result);
    // modifying carries the procedure's freeing flag, beside the counts deletion already set.
    out.modifying = result.freeing;
    return out;
}

GridWriteResult BookingGridWrites::deleteRange(const QList<qint32>& ids) {
    return deletion(DeleteTerminRange(core::gDB, ids, core::gStationName));
}

GridWriteResult BookingGridWrites::deletePersonDay(qint32 patId, vb::OleDate day) {
    return deletion(DeletePersonDay(core::gDB, patId, day, core::gStationName));
}

GridWriteResult BookingGridWrites::assignPerson(qint32 terminId, qint32 shownPatId,
                                                qint32 newPatId) {
    // vb::Now() is read at each call, so every write is stamped with the time of its own request.
    return toWindow(AssignPerson(core::gDB, terminId, shownPatId, newPatId,
                                 core::gPatSimultaneousProhibit, vb::Now()));
}

GridWriteResult BookingGridWrites::insertPersonTermin(vb::OleDate begin, vb::OleDate end,
                                                      qint32 patId, qint32 resourceId) {
    return toWindow(InsertPersonTermin(core::gDB, begin, end, patId, resourceId,
                                       core::gPatSimultaneousProhibit, vb::Now()));
}

// Copies the grid's order field by field and adds what the order does not carry: the two collision
// settings, the current time and the station name.
GridWriteResult BookingGridWrites::drop(const DropOrder& order) {
    DropRequest request;
    request.ids = order.ids;
    request.copy = order.copy;
    request.offset = order.offset;
    request.oldResource = order.oldResource;
    request.newResource = order.newResource;
    request.acceptedCover = order.acceptedCover;
    request.shown = order.shown;
    request.allowCollisions = core::gAllowCollisions;
    request.patSimultaneousProhibit = core::gPatSimultaneousProhibit;
    request.now = vb::Now();
    request.who = core::gStationName;
    return toWindow(DropTermine(core::gDB, request));
}

bool BookingGridWrites::patCollision(qint32 patId, qint32 excludeId, vb::OleDate begin,
                                     vb::OleDate end) {
    // Unlike the writes, this calls CheckPatCollision without the connection, passing false as its
    // last argument.
    return CheckPatCollision(patId, excludeId, begin, end, false);
}

QString BookingGridWrites::terminText(qint32 terminId) {
    return GetTerminText(core::gDB, terminId);
}

BookingGridWrites& bookingGridWrites() {
    // A function-local static, constructed on the first call and initialised only once, even when
    // first calls run at the same time.
    static BookingGridWrites instance;
    return instance;
}

}  // namespace booking

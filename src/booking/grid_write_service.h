#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "booking/collision_recheck.h"
#include "platform/vb/ole_date.h"

// The writes of the calendar grid as the window sees them: the window asks its questions
// first, calls one of these and shows what came back. BookingGridWrites runs them on the
// program's connection; the calendar window uses the service installed for it, so that
// tests can leave it out.
namespace booking {

struct GridWriteResult {
    enum Outcome { Done, Refused, Collision, Failed };
    Outcome outcome = Done;
    QString reason;        // the text to show for anything but Done
    qint32 terminId = -1;  // the appointment written (a new row's own id)
    int rowsDeleted = 0;
    int rowsFreed = 0;  // pattern appointments given back as available
    int rowsWritten = 0;
    qint32 arrival = 0;      // the arrival stored after a presence mark
    bool modifying = false;  // the write changed a row rather than deleting it
    bool done() const { return outcome == Done; }
};

// A drop of dragged appointments, as the window computed it from the cells.
struct DropOrder {
    QList<qint32> ids;
    QList<SeenRow> shown;  // the dragged and the covered appointments as the fill showed them
    bool copy = false;
    vb::OleDate offset = 0;
    qint32 oldResource = -1;
    qint32 newResource = -1;
    QList<qint32> acceptedCover;  // appointments without a person the user agreed to cover
};

class GridWriteService {
  public:
    virtual ~GridWriteService() = default;
    virtual GridWriteResult setPresence(qint32 terminId, int mark) = 0;
    // One appointment; pattern appointments are freed while freePattern is set.
    virtual GridWriteResult deleteTermin(qint32 terminId, bool freePattern) = 0;
    virtual GridWriteResult deleteRange(const QList<qint32>& ids) = 0;
    virtual GridWriteResult deletePersonDay(qint32 patId, vb::OleDate day) = 0;
    virtual GridWriteResult assignPerson(qint32 terminId, qint32 shownPatId, qint32 newPatId) = 0;
    virtual GridWriteResult insertPersonTermin(vb::OleDate begin, vb::OleDate end, qint32 patId,
                                               qint32 resourceId) = 0;
    virtual GridWriteResult drop(const DropOrder& order) = 0;
    // The person's own double booking (may ask whether to list the person's appointments).
    virtual bool patCollision(qint32 patId, qint32 excludeId, vb::OleDate begin,
                              vb::OleDate end) = 0;
    // The appointment as plain text for the clipboard.
    virtual QString terminText(qint32 terminId) = 0;
};

// The calendar grid's writes on the program's connection, with this workstation's name
// and clock and the program's preferences.
class BookingGridWrites : public GridWriteService {
  public:
    GridWriteResult setPresence(qint32 terminId, int mark) override;
    GridWriteResult deleteTermin(qint32 terminId, bool freePattern) override;
    GridWriteResult deleteRange(const QList<qint32>& ids) override;
    GridWriteResult deletePersonDay(qint32 patId, vb::OleDate day) override;
    GridWriteResult assignPerson(qint32 terminId, qint32 shownPatId, qint32 newPatId) override;
    GridWriteResult insertPersonTermin(vb::OleDate begin, vb::OleDate end, qint32 patId,
                                       qint32 resourceId) override;
    GridWriteResult drop(const DropOrder& order) override;
    bool patCollision(qint32 patId, qint32 excludeId, vb::OleDate begin, vb::OleDate end) override;
    QString terminText(qint32 terminId) override;
};

// The program's instance, for the start-up wiring.
BookingGridWrites& bookingGridWrites();

}  // namespace booking

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// The writes of the calendar grid as the window sees them. The booking logic behind them
// lives above the window and is installed at start (and by tests); the window asks its
// questions first, calls one of these and shows what came back.
namespace calendar {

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

// An appointment as the view's fill showed it: its id and edit stamp (0 for Null).
struct ShownRow {
    qint32 id = 0;
    vb::OleDate stamp = 0;
};

// A drop of dragged appointments, as the window computed it from the cells.
struct DropOrder {
    QList<qint32> ids;
    QList<ShownRow> shown;  // the dragged and the covered appointments as the fill showed them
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

// The installed service; nullptr when none is (the grid's write commands then do nothing).
void setGridWriteService(GridWriteService* service);
GridWriteService* gridWriteService();

}  // namespace calendar

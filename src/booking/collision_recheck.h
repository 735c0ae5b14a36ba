#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The collision rows of one time span on the ticked resources, read inside a booking's
// write transaction, and the rules that decide which of them block the write. The window's
// collision display shows the same rows before the save; the re-check catches what
// another workstation booked since.
namespace booking {

// The classes of a collision, worst last.
enum CollisionClass : int {
    kCollisionFree = 0,    // may be booked over
    kCollisionType = 1,    // its type may not be overbooked
    kCollisionPerson = 2,  // it has a person
};

struct CollidingRow {
    qint32 id = 0;
    qint32 patientId = 0;
    qint32 statusId = 0;
    int collisionClass = kCollisionFree;
};

// The appointments of the collision check's query (other than day notes and other than
// `excludeId` when above 0, overlapping begin to end by more than the tolerance) that name
// one of `resourceIds` as a "D" entry, in start order.
QList<CollidingRow> ReadCollidingRows(db::Database& database, vb::OleDate begin, vb::OleDate end,
                                      const QList<int>& resourceIds, qint32 excludeId);

// The class of a colliding row: a person (Patient_Id above 0) makes it 2, else a type
// that may not be overbooked (gStatuses; an id above gStatusMax counts as 0) makes it 1.
int CollisionClassOf(qint32 patientId, qint32 statusId);

// True when the resource list holds the entry "D" + id + ";" of one of resourceIds.
bool NamesAnyResource(const QString& resources, const QList<int>& resourceIds);

// What the user agreed to when the save started.
struct CollisionConsent {
    bool deleteCollisions = false;   // chkDeleteCollisions
    bool keepPatCollisions = false;  // chkKeepPatCollisions
    QList<qint32> shownIds;          // the colliding appointments shown and accepted
};

// The rows the deletion option removes: every colliding row, or only those without a
// person when persons' appointments are kept.
bool DeletedByConsent(const CollidingRow& row, const CollisionConsent& consent);

// The first row that blocks the write: not deleted, of class 1 or 2 (unless the
// preference AllowCollisions is on), and not among the rows the user was shown. -1 when
// none blocks, else its index in rows.
int FirstBlockingRow(const QList<CollidingRow>& rows, const CollisionConsent& consent);

}  // namespace booking

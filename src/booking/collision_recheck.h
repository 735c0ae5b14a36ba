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
// collision display shows the same rows before the save, each with its edit stamp; the
// re-check catches what another workstation booked or changed since.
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
    vb::OleDate stamp = 0;  // Datum_Bearbeitung, 0 for Null
    int collisionClass = kCollisionFree;
};

// A stored appointment as a check saw it: its id and its edit stamp at that moment.
struct SeenRow {
    qint32 id = 0;
    vb::OleDate stamp = 0;  // Datum_Bearbeitung, 0 for Null
};

// True when two edit stamps name the same second.
bool SameEditStamp(vb::OleDate a, vb::OleDate b);

// True when `rows` holds the row with the stamp it has now: unchanged since it was seen.
bool SeenUnchanged(const CollidingRow& row, const QList<SeenRow>& rows);

// The appointments of the collision check's query (other than day notes and other than
// `excludeId` when above 0, overlapping begin to end by more than the tolerance) that
// occupy one of `resourceIds` as the collision display judges them (NamesAnyResource), in
// start order.
QList<CollidingRow> ReadCollidingRows(db::Database& database, vb::OleDate begin, vb::OleDate end,
                                      const QList<int>& resourceIds, qint32 excludeId);

// The class of a colliding row: a person (Patient_Id above 0) makes it 2, else a type
// that may not be overbooked (gStatuses; an id above gStatusMax counts as 0) makes it 1.
int CollisionClassOf(qint32 patientId, qint32 statusId);

// True when the resource list names one of resourceIds by any entry but a service ("D2;",
// a room, assistant or device by kind: "R2;", "M2;", "G2;", an item of another letter) up
// to an item the parse cannot read, as the collision display reads its entries; read from
// the text alone (refdata::ResourceIdsNamedIn), so that the write's re-check never depends
// on the reference data this workstation has loaded.
bool NamesAnyResource(const QString& resources, const QList<int>& resourceIds);

// The resources a resource list names (as NamesAnyResource reads it), each once, in its
// order.
QList<int> ResourceIdsOf(const QString& resources);

// What the user agreed to: exactly the rows of the check whose result the questions used,
// never what collides at write time. A row changed since (another stamp) counts as not
// shown; a row booked since was never shown.
struct CollisionConsent {
    bool deleteCollisions = false;   // chkDeleteCollisions
    bool keepPatCollisions = false;  // chkKeepPatCollisions
    // The colliding appointments listed in the collision display and accepted: they may
    // be overbooked, and deleted when the deletion option is ticked.
    QList<SeenRow> shown;
    // A booking run's other days: the appointments on them when the user confirmed the
    // run. The deletion option may delete them; they are never overbooked on its word.
    QList<SeenRow> confirmedOnRun;
};

// The rows the deletion option removes: a shown row (or one present on a run's days when
// the run was confirmed) that is unchanged since, and not a person's appointment when
// persons' appointments are kept.
bool DeletedByConsent(const CollidingRow& row, const CollisionConsent& consent);

// The first row that blocks the write: not deleted, of class 1 or 2 (unless the
// preference AllowCollisions is on), and not shown unchanged. -1 when none blocks, else
// its index in rows.
int FirstBlockingRow(const QList<CollidingRow>& rows, const CollisionConsent& consent);

}  // namespace booking

#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <functional>

#include "booking/collision_recheck.h"
#include "core/sql_condition.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace db {
class Database;
}

// The collision check of an appointment being edited: which stored appointments overlap
// its time, which of its resources they occupy, and how bad the worst collision is. It
// takes the window's values and returns a typed result, so the appointment window, the
// free-slot search and the booking run use one check, and tests drive it without a window.
namespace booking {

// Two appointments overlap only when each starts more than this (about 1.7 seconds, the
// single-precision value of 0.00002 day) before the other ends; touching ones don't.
inline constexpr double kOverlapTolerance = static_cast<double>(0.00002F);

// Colours of the collision display (&HBBGGRR).
inline constexpr qint32 kOccupiedColor = 0x3050FF;
inline constexpr qint32 kFreeColor = 0x00FF00;

// What the check could tell: the appointment is free, it collides, or the check could
// not be run (the database failed), in which case nothing may be booked on its word.
enum class CollisionState { Free, Collides, Unknown };

// The appointment as the window holds it.
struct CollisionRequest {
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    qint32 terminId = -1;  // the stored appointment to leave out; 0 or less: none
    QSet<int> ticked;      // ids of the ticked resource boxes
    bool display = true;   // also list placeholders (rows without person) as such
    bool anyFree = false;  // one free ticked resource clears the collision
    qint32 patId = -1;     // the appointment's person; 0 or less: none
    QString patText;       // the person field's text, named in the double-booking entry
    bool patSimultaneousProhibit = false;  // a person may not be booked twice at once
};

struct CollisionResult {
    CollisionState state = CollisionState::Free;
    bool HasCollisions = false;  // also set while the state is unknown
    QString CollisionText;       // one entry per colliding appointment, each ending in "; "
    qint32 CollisionTerminId = -1;
    quint8 CollisionClass = 0;  // 0 none blocking, 1 a type that may not be overbooked,
                                // 2 an appointment with a person
    QSet<int> occupied;         // active resources of every overlapping appointment
    QSet<int> colliding;        // ticked resources that an overlapping appointment holds
    QList<SeenRow> shown;       // the colliding appointments listed, with their stamps
    QString error;              // why the state is unknown
};

// The active resources that a stored resource list occupies: its valid entries of
// defined, active resources, of every kind of entry ("D", "R", "M", "G"); services and
// inactive resources occupy nothing.
QSet<int> OccupiedResources(const vb::Variant& resources);

// The query of the check: the appointments overlapping the request's time (with the
// tolerance), its own row and day notes left out, in start order; values bound. The
// surnames of colliding appointments' persons are read by their key afterwards.
core::SqlCondition CollisionQuery(const CollisionRequest& request);

// Checks the appointment against the table Termine of `database` (day notes never
// collide; a resource collides only when it is ticked and active; services never do).
// A failing query gives the state Unknown with the database's message.
CollisionResult CheckCollisions(db::Database& database, const CollisionRequest& request);

// The other appointments of a person that overlap a time.
struct PatCollision {
    bool failed = false;  // the count could not be read
    qint32 count = 0;
    QString firstResources;  // the resource list of the first of them
};

// Finds person `patId`'s appointments overlapping `begin` to `end`, leaving out
// appointment `kennummer` when it is above 0. Day notes and types are not filtered.
PatCollision FindPatCollision(db::Database& database, qint32 patId, qint32 kennummer,
                              vb::OleDate begin, vb::OleDate end);

// Lists a person's appointments for the user (the calendar window, installed at start):
// what CheckPatCollision does when the user asks to see them. nullptr removes it.
void setPersonTermineLister(std::function<void(qint32 patId)> list);

// True when person Pat_id has another appointment overlapping Begin to End (Kennummer
// left out when above 0). Unless Quiet, and when that appointment names resources, asks
// text 1903 whether to list the person's appointments and, on OK, hands the person to the
// installed lister (none installed: nothing is listed). False when the database can't be
// used or the count fails.
bool CheckPatCollision(qint32 Pat_id, qint32 Kennummer, vb::OleDate Begin, vb::OleDate End,
                       bool Quiet);

}  // namespace booking

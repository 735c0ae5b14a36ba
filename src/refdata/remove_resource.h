#pragma once

#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

namespace refdata {

// Takes the resource ResIndex (when 1 or more), or else the service UntersuchungIndex
// (when 1 or more), out of the resource list of every appointment that names it, and
// appends the item's name to the appointment's note (kept within 255 characters). The
// name comes from the reference model, so this runs before the model forgets the item.
// All appointments change together or, on a failure, none does; the failure is shown
// in an error box. When appointments changed, a box tells how many.
void RemoveResFromTermine(db::Database& database, qint16 ResIndex, qint16 UntersuchungIndex);

// The same for one item ("U7;") with the name to append, inside the caller's transaction:
// no prompt and no transaction of its own. One statement changes every appointment whose
// list holds the item, exactly as written ("u7;" and "U17;" stay), and no other. Returns
// the number of appointments changed.
int removeItemFromTermine(db::Database& database, const QString& item, const QString& name);

}  // namespace refdata

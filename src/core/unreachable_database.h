#pragma once

#include <QString>

#include "platform/db/base/db_error.h"

// A database on a network folder that drops for a moment: a read or write that could not
// reach the file says nothing about the file itself. The steps of the start pass such a
// failure on instead of taking it for a missing table, a damaged index or a failed schema
// change, and the start tells it once. A damaged file says nothing about the step either: it
// is passed on alike, and the start offers the repair.
namespace core {

// True when the error says that the database file could not be reached: the network folder
// did not answer (3040), the end of a save was lost with it (3042), a read or write of the
// file or the opening of its journal failed on the way (the engine's own error, told once
// the folder answered again), or the engine failed while the file can't be looked up.
bool CannotReachDatabase(const db::DbError& error);

// The failure that the steps of the start pass on: error 3040 with the database layer's
// text, naming the file `path`.
db::DbError UnreachableDatabase(const QString& path);

// What the start's box tells of a database that can't be reached, in the user's language
// (text 4060, naming the file `path`).
QString UnreachableDatabaseText(const QString& path);

// True when the error says that the file itself is damaged (3343: a page is not as the engine
// writes it) or that a part of it can't be read while the network folder answers (3044): not
// another try but the repair in data care is the way on.
bool DatabaseDamaged(const db::DbError& error);

// Inside a handler of a failure: when the failure being handled says that the database could
// not be reached, raises UnreachableDatabase of the open database (else gDBPath) in its
// place; when it says that the file is damaged (DatabaseDamaged), raises it as it is, so that
// no step goes on writing to a damaged file and the start tells it once; otherwise returns,
// and the handler goes on with its own report.
void PassOnUnreachable();

}  // namespace core

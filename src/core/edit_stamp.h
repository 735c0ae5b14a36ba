#pragma once

#include <QList>
#include <QString>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"

namespace db {
class Database;
}

namespace core {

// The time stamp (Termine.Datum_Bearbeitung) for the rows that one write is about to
// stamp. It starts at `now` rounded to the second and moves on by one second while any
// row already carries it, so that the rows of one booking run are exactly those with its
// stamp even when two workstations book in the same second. Call it inside the write's
// transaction: the write lock keeps the stamp free until the commit.
vb::OleDate UniqueEditStamp(db::Database& database, vb::OleDate now);

// The condition that selects the rows carrying `stamp`, with its bounds as parameters
// (dates are stored to the second; half a second either side absorbs the rounding of the
// day fraction).
QString EditStampCondition();
QList<vb::Variant> EditStampParameters(vb::OleDate stamp);

}  // namespace core

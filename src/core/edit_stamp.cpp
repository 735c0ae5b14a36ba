/*
 * Finds a stamp that no row in Termine carries yet, and builds the half-second window that selects
 * the rows holding a stamp. UniqueEditStamp uses that same condition and those parameters to test
 * for a clash.
 */
#include "core/edit_stamp.h"

#include <QList>

#include "platform/db/database.h"
#include "platform/vb/variant.h"

namespace core {

QString EditStampCondition() {
    return QStringLiteral("Datum_Bearbeitung > ? AND Datum_Bearbeitung < ?");
}

QList<vb::Variant> EditStampParameters(vb::OleDate stamp) {
    // Plain numbers: a date parameter would be rounded to the second itself.
    const double half = vb::kOleOneSecond / 2;
    return {vb::Variant::fromDouble(stamp - half), vb::Variant::fromDouble(stamp + half)};
}

vb::OleDate UniqueEditStamp(db::Database& database, vb::OleDate now) {
    vb::OleDate stamp = vb::roundToSecond(now);
    const QString query =
        QStringLiteral("SELECT TOP 1 Kennummer FROM Termine WHERE ") + EditStampCondition();
    while (
        !database.openRecordset(query, db::RecordsetType::ForwardOnly, EditStampParameters(stamp))
             .eof())
        stamp = vb::roundToSecond(stamp + vb::kOleOneSecond);
    return stamp;
}

}  // namespace core

/*
 * Tells an appointment that damage keeps from being read apart from one that is gone. It asks the
 * begin-time range for the id, and counts a damage error during that query as a yes.
 */
#include "booking/unreadable_termin.h"

#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/variant.h"

namespace booking {

bool TerminLostToDamage(db::Database& database, qint32 id, vb::OleDate from, vb::OleDate to) {
    try {
        // "+ 0" keeps the look-up off the table's own key: the row is sought in the index.
        return !database
                    .openRecordset(QStringLiteral("SELECT Kennummer FROM Termine WHERE "
                                                  "Datum_Beginn >= ? AND Datum_Beginn < ? AND "
                                                  "Kennummer + 0 = ?"),
                                   db::RecordsetType::ForwardOnly,
                                   {vb::Variant::fromDate(from), vb::Variant::fromDate(to),
                                    vb::Variant::fromLong(id)})
                    .eof();
    } catch (const db::DbError& error) {
        // When the range itself cannot be read, the damage answers the question. Any other
        // database error goes on to the caller unchanged.
        if (core::DatabaseDamaged(error))
            return true;
        throw;
    }
}

}  // namespace booking

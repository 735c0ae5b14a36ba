/*
 * Writes one change-log row per call and reports true when logging is off.
 */
#include "booking/change_log.h"

#include "core/program_preferences.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"

namespace booking {

bool WriteChangeLog(db::Database& database, qint32 terminId, const QString& who,
                    const QString& action) {
    if (!core::gChangeLogEnabled)
        return true;
    try {
        // Texts are cut to the column sizes before binding. A database error is caught and
        // reported as false, so the change being logged goes on.
        database.execute(
            QStringLiteral("INSERT INTO tbl_termin_changelog (tcl_termin_id, "
                           "tcl_datum, tcl_bearbeiter, tcl_aktion) VALUES (?, ?, ?, ?)"),
            {vb::Variant::fromLong(terminId), vb::Variant::fromDate(vb::Now()),
             who.left(kChangeLogWhoSize), action.left(kChangeLogActionSize)});
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

}  // namespace booking

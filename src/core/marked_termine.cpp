/*
 * Deletes the appointments with Anwesend = 254 once the database can be opened; a failed open
 * raises an error that carries its reason.
 */
#include "core/marked_termine.h"

#include "core/db_connection.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"

namespace core {

void DeleteMarkedTermine() {
    QString why;
    if (!gDB_Open_Temp([&why](const QString& reason) { why = reason; }))
        throw why.isEmpty() ? db::DbError(db::kErrObjectClosed)
                            : db::DbError(db::kErrObjectClosed, why);
    gDB.execute(QStringLiteral("DELETE * FROM Termine WHERE Anwesend = 254;"));
}

}  // namespace core

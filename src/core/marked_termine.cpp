#include "core/marked_termine.h"

#include "core/db_connection.h"
#include "platform/db/database.h"

namespace core {

void DeleteMarkedTermine() {
    if (!gDB_Open_Temp()) {
        return;
    }
    try {
        gDB.execute(QStringLiteral("DELETE * FROM Termine WHERE Anwesend = 254;"));
    } catch (...) {
        // The purge is housekeeping: a failure leaves the marked rows for the next run.
    }
}

}  // namespace core

#include "core/marked_termine.h"

#include "core/db_connection.h"
#include "platform/db/database.h"

namespace core {

void DeleteMarkedTermine() {
    if (!gDB_Open_Temp())
        return;
    gDB.execute(QStringLiteral("DELETE * FROM Termine WHERE Anwesend = 254;"));
}

}  // namespace core

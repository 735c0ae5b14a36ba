#include "core/station_registration.h"

#include "core/db_connection.h"
#include "core/program_state.h"

namespace core {

QString gStationDisplayName;
bool gReadOnly = false;
bool gTableAutosizeRows = false;
bool gTableMergeRows = false;
qint16 gStartupForm = 0;
QString gVisiblePages;
bool gDesktopLink = false;
bool gAutostart = false;
bool gShowBirthdaysOnStartup = false;

void StationLogout() {
    if (!gDBOpenOK || !gDB_Open_Temp())
        return;
    try {
        gDB.execute(QStringLiteral("UPDATE Stations SET LoginDate = Null WHERE Kennummer = ") +
                    QString::number(gStationId) + QStringLiteral(";"));
    } catch (...) {
    }
}

void resetStationOptions() {
    gStationDisplayName.clear();
    gReadOnly = false;
    gTableAutosizeRows = false;
    gTableMergeRows = false;
    gStartupForm = 0;
    gVisiblePages.clear();
    gDesktopLink = false;
    gAutostart = false;
    gShowBirthdaysOnStartup = false;
}

}  // namespace core

#pragma once

#include <QString>
#include <QStringList>

namespace db {
class Database;
}

// The monitor of the workstations that are logged in right now, shown in the settings
// window and read anew on every refresh.
namespace settings {

// The MachineName of every workstation logged in (Stations.LoginDate > 0), in the order
// the database gives them. Database errors reach the caller.
QStringList LoggedInStations(db::Database& database);

// The monitor's caption: the tick counter, ". ", text 1832 and " :", then each name
// followed by ", ", this workstation's (the same name exactly) as "[" text 1833 "], ".
QString OnlineStationsCaption(int counter, const QStringList& machineNames,
                              const QString& ownStationName);

}  // namespace settings

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "platform/db/file/login_lock.h"
#include "platform/vb/variant.h"

namespace db {
class Database;
}

// The workstations logged in to the database: the monitor shown in the settings window and
// read anew on every refresh, and the login check of data care. A workstation counts as
// logged in while its row is marked (Stations.LoginDate > 0) and its program holds the lock
// of its login (db::LoginLock), or where that lock can't be tested; one whose lock is free,
// and whose lock's note names the login its row names, ended without logging out.
namespace settings {

// A workstation's row with what its login's lock says.
struct StationLogin {
    qint32 id = 0;
    QString name;           // MachineName, Null read as empty text
    vb::Variant loginDate;  // as stored
    bool marked = false;    // LoginDate > 0
    db::LoginSigns::Sign sign = db::LoginSigns::Sign::Unknown;
};

// Every row of Stations in the order of their ids, with the sign of each read from `signs`
// for the login its row names. Database errors reach the caller.
QList<StationLogin> StationLogins(db::Database& database, db::LoginSigns& signs);

// Whether the logins' locks beside the database at databasePath can be tested from this
// computer: where its file system passes locks on to the other computers.
bool LocksTestable(const QString& databasePath);

// The MachineName of every workstation logged in (marked, and its lock held or not to be
// tested), in the order the database gives them. Database errors reach the caller.
QStringList LoggedInStations(db::Database& database);

// The monitor's caption: the tick counter, ". ", text 1832 and " :", then each name
// followed by ", ", this workstation's (the same name exactly) as "[" text 1833 "], ".
QString OnlineStationsCaption(int counter, const QStringList& machineNames,
                              const QString& ownStationName);

}  // namespace settings

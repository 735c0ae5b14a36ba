/*
 * Reads the Stations table to tell which workstations are logged in. StationLogins returns every
 * row with the sign its login's lock gives, for the monitor. LoggedInStations keeps only rows with
 * LoginDate > 0 whose sign is not Ended, and builds its own LoginSigns from the database's name
 * for that. OnlineStationsCaption turns such names into the monitor's caption.
 */
#include "settings/logged_in_stations.h"

#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/os/network_path.h"
#include "platform/vb/conversions.h"

namespace settings {

namespace {

QString machineName(const db::Recordset& rows) {
    const vb::Variant name = rows.value(QStringLiteral("MachineName"));
    return name.isNull() ? QString() : name.toString();
}

// A Null LoginDate, or one whose number is 0 or below, leaves the row unmarked.
bool isMarked(const vb::Variant& loginDate) {
    return !loginDate.isNull() && vb::CDbl(loginDate) > 0;
}

}  // namespace

bool LocksTestable(const QString& databasePath) {
    return os::LocksReachOtherComputers(databasePath);
}

QList<StationLogin> StationLogins(db::Database& database, db::LoginSigns& signs) {
    QList<StationLogin> logins;
    db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT Kennummer, MachineName, LoginDate FROM Stations ORDER BY Kennummer"),
        db::RecordsetType::ForwardOnly);
    for (; !rows.eof(); rows.moveNext()) {
        StationLogin login;
        login.id = vb::CLng(rows.value(QStringLiteral("Kennummer")));
        login.name = machineName(rows);
        login.loginDate = rows.value(QStringLiteral("LoginDate"));
        login.marked = isMarked(login.loginDate);
        logins << login;
    }
    // The signs are read only after the recordset loop has ended. An unmarked row is asked about
    // with login 0, not with its stored date.
    for (StationLogin& login : logins)
        login.sign = signs.of(login.id, login.marked ? vb::CDbl(login.loginDate) : 0);
    return logins;
}

QStringList LoggedInStations(db::Database& database) {
    QStringList names;
    QList<qint32> ids;
    QList<vb::OleDate> logins;
    db::Recordset rows = database.openRecordset(
        QStringLiteral(
            "SELECT Kennummer, MachineName, LoginDate FROM Stations WHERE (LoginDate > 0);"),
        db::RecordsetType::ForwardOnly);
    // The three lists fill in step, so index i names the same row in each of them.
    for (; !rows.eof(); rows.moveNext()) {
        ids << vb::CLng(rows.value(QStringLiteral("Kennummer")));
        names << machineName(rows);
        logins << vb::CDbl(rows.value(QStringLiteral("LoginDate")));
    }
    // A workstation whose program ended without logging out is no longer listed once its
    // lock is free.
    db::LoginSigns signs(database.name(), LocksTestable(database.name()));
    QStringList listed;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Any sign other than Ended keeps the name, Unknown included.
        if (signs.of(ids.at(i), logins.at(i)) != db::LoginSigns::Sign::Ended)
            listed << names.at(i);
    }
    return listed;
}

QString OnlineStationsCaption(int counter, const QStringList& machineNames,
                              const QString& ownStationName) {
    QString caption = QString::number(counter) + QStringLiteral(". ") + core::LoadText(1832) +
                      QStringLiteral(" :");
    // Every name, the last one too, ends with ", ". For example, counter 3 with names {"A", "B"}
    // and own name "B" gives "3. " text 1832 " :A, [" text 1833 "], ". An empty list leaves only
    // the part before the names.
    for (const QString& name : machineNames) {
        if (name == ownStationName)
            caption += QLatin1Char('[') + core::LoadText(1833) + QStringLiteral("], ");
        else
            caption += name + QStringLiteral(", ");
    }
    return caption;
}

}  // namespace settings

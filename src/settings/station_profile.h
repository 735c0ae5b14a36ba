#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "platform/vb/variant.h"

namespace db {
class Database;
}

// This workstation's profile, its row of Stations, as the settings window saves it. A
// workstation may take over another profile only while no other logged-in workstation
// uses that row.
namespace settings {

// The name of the other logged-in workstation whose row `id` is (a login date, a machine
// name that is not ownName); "" when the row is free, ours or missing.
QString ProfileUser(db::Database& database, qint32 id, const QString& ownName);

struct StationRowChange {
    qint32 oldId = 0;                            // the row this workstation used so far
    qint32 newId = 0;                            // the row it uses from now on
    QString machineName;                         // this workstation's name, written into the row
    QList<QPair<QString, vb::Variant>> columns;  // the columns to write, with their values
};

// Writes the change in one transaction: with another row, releases the old one (an
// empty MachineName) and writes the machine name into the new one, then the columns.
// Gives the name of the workstation that uses the new row, with nothing written, or ""
// when done. A row that does not exist is not written.
QString ApplyStationRowChange(db::Database& database, const StationRowChange& change);

}  // namespace settings

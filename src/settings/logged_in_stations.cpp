#include "settings/logged_in_stations.h"

#include "core/texts.h"
#include "platform/db/database.h"

namespace settings {

QStringList LoggedInStations(db::Database& database) {
    QStringList names;
    db::Recordset rows = database.openRecordset(
        QStringLiteral("SELECT MachineName FROM Stations WHERE (LoginDate > 0);"),
        db::RecordsetType::ForwardOnly);
    for (; !rows.eof(); rows.moveNext()) {
        const vb::Variant name = rows.value(QStringLiteral("MachineName"));
        names << (name.isNull() ? QString() : name.toString());
    }
    return names;
}

QString OnlineStationsCaption(int counter, const QStringList& machineNames,
                              const QString& ownStationName) {
    QString caption = QString::number(counter) + QStringLiteral(". ") + core::LoadText(1832) +
                      QStringLiteral(" :");
    for (const QString& name : machineNames) {
        if (name == ownStationName)
            caption += QLatin1Char('[') + core::LoadText(1833) + QStringLiteral("], ");
        else
            caption += name + QStringLiteral(", ");
    }
    return caption;
}

}  // namespace settings

#include "settings/logged_in_stations.h"

#include "core/db_connection.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "platform/db/database.h"
#include "platform/db/db_error.h"
#include "platform/ui/guarded_timer.h"

namespace settings {

namespace {
constexpr int kRefreshMilliseconds = 3000;
}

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

OnlineStationsMonitor::OnlineStationsMonitor(std::function<void(const QString&)> show,
                                             QObject* parent)
    : QObject(parent), Timer1(new ui::GuardedTimer(this)), show_(std::move(show)) {
    Timer1->setInterval(kRefreshMilliseconds);
    Timer1->setTick([this] { Timer1_Timer(); });
}

void OnlineStationsMonitor::setOn(bool on) {
    if (!core::gDBOpenOK)
        return;
    if (!on) {
        Timer1->stop();
        return;
    }
    if (!core::gDB_Open_Temp())
        return;
    Timer1->start();
    Timer1_Timer();
}

bool OnlineStationsMonitor::isOn() const {
    return Timer1->isActive();
}

void OnlineStationsMonitor::Timer1_Timer() {
    QStringList names;
    try {
        if (!core::gDB_Open_Temp())
            return;
        names = LoggedInStations(core::gDB);
    } catch (const db::DbError&) {
        return;
    }
    ++counter_;
    show_(OnlineStationsCaption(counter_, names, core::gStationName));
}

}  // namespace settings

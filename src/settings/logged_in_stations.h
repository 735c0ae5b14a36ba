#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
}
namespace ui {
class GuardedTimer;
}

// The monitor of the workstations that are logged in right now, shown in the settings
// window and refreshed every 3 seconds.
namespace settings {

// The MachineName of every workstation logged in (Stations.LoginDate > 0), in the order
// the database gives them. Database errors reach the caller.
QStringList LoggedInStations(db::Database& database);

// The monitor's caption: the tick counter, ". ", text 1832 and " :", then each name
// followed by ", ", this workstation's (the same name exactly) as "[" text 1833 "], ".
QString OnlineStationsCaption(int counter, const QStringList& machineNames,
                              const QString& ownStationName);

class OnlineStationsMonitor : public QObject {
    Q_OBJECT
  public:
    // show receives each new caption.
    explicit OnlineStationsMonitor(std::function<void(const QString&)> show,
                                   QObject* parent = nullptr);

    // Switches the monitor on (refreshing at once) or off. Nothing while no database is
    // open. The counter goes on from where it stood.
    void setOn(bool on);
    bool isOn() const;
    // One refresh: the list is read anew, and no statement stays open until the next
    // one. A read that fails leaves the caption and the counter as they are.
    void Timer1_Timer();

    ui::GuardedTimer* Timer1;

  private:
    std::function<void(const QString&)> show_;
    int counter_ = 0;
};

}  // namespace settings

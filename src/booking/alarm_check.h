#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The alarms of appointments: the latest due alarm of this workstation opens its
// appointment on the alarm tab of the appointment window and plays its sound.
namespace booking {

struct DueAlarm {
    qint32 terminId = 0;
    QString soundFile;  // the appointment's own sound, "" for the default
};

// The due alarm with the latest AlarmDate (ties: the highest id) addressed to all
// workstations or to stationId; none when no alarm is due at `now`. Reads one row.
std::optional<DueAlarm> FindDueAlarm(db::Database& database, vb::OleDate now, qint32 stationId);

// The appointment window as the alarm check sees it. The window installs itself.
class AlarmWindow {
  public:
    virtual ~AlarmWindow() = default;
    // The window is shown and holds changes that were not saved.
    virtual bool holdsUnsavedChanges() const = 0;
    // Loads the appointment and shows it on the alarm tab.
    virtual void showAlarm(qint32 terminId) = 0;
};
void setAlarmWindow(AlarmWindow* window);

// Whether a due alarm is shown now: it is new or repeats (AlarmRepeat), the user is not
// working on another appointment in the active appointment window, and the window holds
// no unsaved changes that showing it would replace.
bool AlarmToBeShown(qint32 alarmId, qint32 lastShownId, bool repeat, bool terminWindowActive,
                    qint32 selectedTerminId, bool unsavedChanges);

// The check of the refresh timer and of the start: finds the latest due alarm and, when
// it is to be shown, marks it as shown, opens it and plays its sound (or the preference's
// default sound). Nothing happens while a prompt or modal window of the program is open;
// the alarm then waits for the next check. A failing query shows "Error in
// CheckAlarmTermine :" and the error. Closes a keep-closed connection at its end.
void CheckAlarmTermine();

}  // namespace booking

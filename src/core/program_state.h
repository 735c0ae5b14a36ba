#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// Program-wide values that many windows read and write. They live for the whole run
// and are set by the start, the calendar window and the windows that change the date or
// the selected person.
namespace core {

extern bool gIgnoreEvents;      // change handlers return at once while code fills controls
extern bool gGridBusy;          // a grid is being laid out or filled
extern bool gMainWindowLoaded;  // the calendar window has been set up
extern bool gMainWindowActive;  // the calendar window is the active window
extern bool gSessionEnding;     // the calendar window closes because the session ends

extern vb::OleDate gCurrentDate;  // the date shown, date part only
extern qint32 gSelectedPatId;     // the person selected for booking, 0 when none
extern qint32 gSelectedTerminId;  // the appointment selected or open in the appointment
                                  // window; -1 none
extern bool gTerminWindowActive;  // the appointment window is the active window

extern QString gAppPath;      // the program's folder, ending in "/"
extern QString gWindowsUser;  // the user's login name
extern qint32 gStationId;     // this workstation's Kennummer in Stations, 0 before the start

// The companion programs found beside the program at start.
extern bool gHasStatProgram;     // a statistics program ("stat*")
extern bool gHasSmsProgram;      // a text-message program ("SMS*")
extern QString gInvoiceProgram;  // file name of the first invoicing program ("Rechnung*")
extern QString gControlProgram;  // file name of the first control program ("*steuerung*")

// Returns every value above to its value before the first start.
void resetProgramState();

// Sets gIgnoreEvents while code fills controls and puts back the value it found when the
// scope ends, also when an exception leaves it: a failed fill must not leave every change
// handler of the program switched off.
class IgnoreEventsGuard {
  public:
    IgnoreEventsGuard() : previous_(gIgnoreEvents) { gIgnoreEvents = true; }
    ~IgnoreEventsGuard() { gIgnoreEvents = previous_; }
    IgnoreEventsGuard(const IgnoreEventsGuard&) = delete;
    IgnoreEventsGuard& operator=(const IgnoreEventsGuard&) = delete;

  private:
    bool previous_;
};

}  // namespace core

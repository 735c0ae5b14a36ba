/*
 * Puts the calendar window into the workstation's start view and registers that routine as the
 * program's start-view shower.
 */
#include "calendar/start_view.h"

#include "calendar/frm_terminliste.h"
#include "core/program_end.h"
#include "core/station_registration.h"

namespace calendar {

void ShowWorkstationStartView() {
    FrmTerminliste& window = frmTerminliste();
    const int startup = core::gStartupForm;
    // Examples: 0 shows page 0, 3 shows page index 2, and -5 shows view mode 5 through
    // Show_Terminplan.
    if (startup == 0) {
        window.Show_PageArrayPage(0);
    } else if (startup > 0) {
        window.Show_PageArrayPage(startup - 1);
    } else {
        window.Show_Terminplan(QString(), -startup, 0);
    }
}

void InstallStartView() {
    core::setStartViewShower(ShowWorkstationStartView);
}

}  // namespace calendar

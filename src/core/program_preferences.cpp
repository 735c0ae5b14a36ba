/*
 * Defines the program-wide preference variables with the values they hold before the first load:
 * every flag false, every number and colour 0, and every text null. Nothing here reads the
 * database; loading assigns these variables from elsewhere. resetProgramPreferences puts each of
 * them back to exactly its initial value, so the program can be returned to its state before the
 * first load.
 */
#include "core/program_preferences.h"

namespace core {

bool gAnrede_im_Tagesplan = false;
bool gTelefon_im_Tagesplan = false;
bool gKdNr_im_Tagesplan = false;
bool gGeburtsdatum_im_Tagesplan = false;
bool gAdr_im_Tagesplan = false;
bool gPersInfo_im_Tagesplan = false;
bool gBearbeiter_im_Tagesplan = false;
bool gAppointmentinfo_im_Tagesplan = false;
bool gPatTerminDruckOhneRaum = false;
bool gPersonListWithoutResources = false;
bool gHide_XXXXX_Cols = false;

// 0 stands for "not loaded yet" and is not a Monday of a pattern week.
vb::OleDate gCopyMusterDatum = 0;
int gFillSubsequentCelldetails = 0;
bool gHourSeparatorLinesVisible = false;
bool gTableToolTipsEnabled = false;
qint32 gTableFixedRowColBackColor = 0;
qint32 gNormalTerminColor = 0;
bool gFontColorAutomatic = false;
bool gUserUsername_as_Computername = false;
bool gKeepAdrList = false;
bool gBearbeiterSubscriptionRequired = false;
bool gPatsDisabled = false;
bool gAllowCollisions = false;
bool gPatSimultaneousProhibit = false;
bool gDeleteBasicCustomer = false;
int gBackupReminder = 0;
QString gBackupPath;
QString gLastBackupStation;
bool gPrintHeaderEnabled = false;
qint32 gPrinterLeftOffset = 0;
qint32 gPrinterTopOffset = 0;
int gPrintTextWrapLen = 0;
int gMailSeekInterval = 0;
int gDayTableFontSize = 0;
int gPrintFontSize = 0;
bool gChangeLogEnabled = false;
QString gAdminPW;
QString gAlarmSoundFile;
bool gAlarmRepeat = false;

// These two have no row in the preferences table and are set on every load.
int gSearchDays = 0;
bool gSortByStartTime = false;

// Must name every variable defined above with the same value as its initializer; a variable added
// above but left out here keeps its loaded value across a reset.
void resetProgramPreferences() {
    gAnrede_im_Tagesplan = false;
    gTelefon_im_Tagesplan = false;
    gKdNr_im_Tagesplan = false;
    gGeburtsdatum_im_Tagesplan = false;
    gAdr_im_Tagesplan = false;
    gPersInfo_im_Tagesplan = false;
    gBearbeiter_im_Tagesplan = false;
    gAppointmentinfo_im_Tagesplan = false;
    gPatTerminDruckOhneRaum = false;
    gPersonListWithoutResources = false;
    gHide_XXXXX_Cols = false;
    gCopyMusterDatum = 0;
    gFillSubsequentCelldetails = 0;
    gHourSeparatorLinesVisible = false;
    gTableToolTipsEnabled = false;
    gTableFixedRowColBackColor = 0;
    gNormalTerminColor = 0;
    gFontColorAutomatic = false;
    gUserUsername_as_Computername = false;
    gKeepAdrList = false;
    gBearbeiterSubscriptionRequired = false;
    gPatsDisabled = false;
    gAllowCollisions = false;
    gPatSimultaneousProhibit = false;
    gDeleteBasicCustomer = false;
    gBackupReminder = 0;
    // clear() makes these strings null, the same state as their default construction.
    gBackupPath.clear();
    gLastBackupStation.clear();
    gPrintHeaderEnabled = false;
    gPrinterLeftOffset = 0;
    gPrinterTopOffset = 0;
    gPrintTextWrapLen = 0;
    gMailSeekInterval = 0;
    gDayTableFontSize = 0;
    gPrintFontSize = 0;
    gChangeLogEnabled = false;
    gAdminPW.clear();
    gAlarmSoundFile.clear();
    gAlarmRepeat = false;
    gSearchDays = 0;
    gSortByStartTime = false;
}

}  // namespace core

#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

// The program-wide preferences, shared by all workstations through the preferences
// table and loaded at every start. Each variable keeps its value until the next load;
// before the first load all are off, 0 or empty. The 12-hour-clock preference
// gUseMilitaryTime lives with the date formats (core/date_formats.h).
namespace core {

// What the cells of the day plan show beside the appointment.
extern bool gAnrede_im_Tagesplan;           // the salutation
extern bool gTelefon_im_Tagesplan;          // the telephone number
extern bool gKdNr_im_Tagesplan;             // the customer number
extern bool gGeburtsdatum_im_Tagesplan;     // the birth date
extern bool gAdr_im_Tagesplan;              // the address
extern bool gPersInfo_im_Tagesplan;         // the person's note
extern bool gBearbeiter_im_Tagesplan;       // the operator
extern bool gAppointmentinfo_im_Tagesplan;  // the appointment's note
extern bool gPatTerminDruckOhneRaum;        // a person's appointment print leaves rooms out
extern bool gPersonListWithoutResources;    // a person's appointment list shows no resources
extern bool gHide_XXXXX_Cols;               // resource columns named "XXXXX" are hidden

extern vb::OleDate gCopyMusterDatum;    // Monday of the pattern week, 0 before the load
extern int gFillSubsequentCelldetails;  // Byte: how the following cells of an appointment fill
extern bool gHourSeparatorLinesVisible;
extern bool gTableToolTipsEnabled;
extern qint32 gTableFixedRowColBackColor;     // colour of the fixed rows and columns
extern qint32 gNormalTerminColor;             // colour of an appointment without own colour
extern bool gFontColorAutomatic;              // the cell font colour follows the background
extern bool gUserUsername_as_Computername;    // the workstation is named user "@" computer
extern bool gKeepAdrList;                     // the person list stays open after a choice
extern bool gBearbeiterSubscriptionRequired;  // an appointment needs an operator
extern bool gPatsDisabled;                    // appointments are booked without persons
extern bool gAllowCollisions;                 // double bookings of a resource are allowed
extern bool gPatSimultaneousProhibit;         // a person may not have two appointments at once
extern bool gDeleteBasicCustomer;             // the base person of the person list may be deleted
extern int gBackupReminder;                   // Byte: 0 off, 1 daily, 2 after more than 5 days
extern QString gBackupPath;                   // the folder of the backups
extern QString gLastBackupStation;            // the workstation that made the last backup
extern bool gPrintHeaderEnabled;
extern qint32 gPrinterLeftOffset;
extern qint32 gPrinterTopOffset;
extern int gPrintTextWrapLen;   // Integer: the length at which printed texts wrap
extern int gMailSeekInterval;   // Byte: seconds between refreshes of the calendar window
extern int gDayTableFontSize;   // Byte: font size of the grid
extern int gPrintFontSize;      // Byte: font size of prints
extern bool gChangeLogEnabled;  // appointment and person changes are logged
// The administrator password in its stored form (a salted hash); empty when no
// password is set. See core/admin_lock.h.
extern QString gAdminPW;
extern QString gAlarmSoundFile;
extern bool gAlarmRepeat;

// Values without a key, set by every load.
extern int gSearchDays;        // days of look-ahead of the free-slot searches
extern bool gSortByStartTime;  // views order appointments by their start

// Returns every variable above to its value before the first load.
void resetProgramPreferences();

}  // namespace core

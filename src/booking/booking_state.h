#pragma once

#include <QtGlobal>

#include "platform/vb/ole_date.h"

// Program-wide values of booking that the appointment window and the alarm check share.
// They live for the run.
namespace booking {

extern qint32 gLastBearbeiterId;         // the operator chosen last, -1 none
extern vb::OleDate gLastBearbeiterTime;  // when an operator other than the first entry was chosen

// The session's alarm state.
struct AlarmSession {
    qint32 LastAlarmTerminId = 0;  // the alarm this workstation showed last
};
extern AlarmSession gSession;

// True when the operator chosen at `chosenAt` still counts at `now`: at most two clock
// minutes lie between them (minute changes counted, not elapsed seconds).
bool OperatorChoiceStillValid(vb::OleDate chosenAt, vb::OleDate now);

// Returns every value above to its start.
void resetBookingState();

}  // namespace booking

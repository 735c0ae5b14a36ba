#include "booking/booking_state.h"

#include "platform/vb/date_arithmetic.h"

namespace booking {

qint32 gSelectedTerminId = 0;
bool gTerminWindowActive = false;
qint32 gLastBearbeiterId = -1;
vb::OleDate gLastBearbeiterTime = 0;
qint32 gCurrentTerminType = 0;
AlarmSession gSession;

bool OperatorChoiceStillValid(vb::OleDate chosenAt, vb::OleDate now) {
    return vb::DateDiff(QStringLiteral("n"), chosenAt, now) <= 2;
}

void resetBookingState() {
    gSelectedTerminId = 0;
    gTerminWindowActive = false;
    gLastBearbeiterId = -1;
    gLastBearbeiterTime = 0;
    gCurrentTerminType = 0;
    gSession = AlarmSession();
}

}  // namespace booking

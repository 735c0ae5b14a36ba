/*
 * Holds the program-wide operator choice and alarm session, and resets them to these values.
 */
#include "booking/booking_state.h"

#include "platform/vb/date_arithmetic.h"

namespace booking {

qint32 gLastBearbeiterId = -1;
vb::OleDate gLastBearbeiterTime = 0;
AlarmSession gSession;

bool OperatorChoiceStillValid(vb::OleDate chosenAt, vb::OleDate now) {
    // Minute changes count: chosen 10:00:59, now 10:02:00 gives 2, still valid.
    return vb::DateDiff(QStringLiteral("n"), chosenAt, now) <= 2;
}

void resetBookingState() {
    gLastBearbeiterId = -1;
    gLastBearbeiterTime = 0;
    gSession = AlarmSession();
}

}  // namespace booking

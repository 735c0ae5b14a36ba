/*
 * Keeps the appointment window's last choices in globals that the views read;
 * resetAppointmentSelection sets all three back to 0.
 */
#include "views/timeslot/appointment_selection.h"

namespace timeslot {

qint32 gCurrentTerminType = 0;
int gMarkedResourceCount = 0;
int gMarkedMethodCount = 0;

void resetAppointmentSelection() {
    gCurrentTerminType = 0;
    gMarkedResourceCount = 0;
    gMarkedMethodCount = 0;
}

}  // namespace timeslot

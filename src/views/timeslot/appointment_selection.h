#pragma once

#include <QtGlobal>

// What the appointment window has chosen, as the views read it to show where the
// appointment being edited could go: the appointment window writes these values, the
// day plan reads them while it shows the searched resources.
namespace timeslot {

// The appointment type (Status_Id) chosen last in the appointment window; 0 before any.
extern qint32 gCurrentTerminType;
// The number of resources and of services ticked in the appointment window.
extern int gMarkedResourceCount;
extern int gMarkedMethodCount;

// Returns the three values to their start.
void resetAppointmentSelection();

}  // namespace timeslot

#pragma once

#include "booking/alarm_check.h"

namespace editor {

// The appointment window as the alarm check opens it: on its alarm tab, and not while it
// is shown with changes that were not saved.
booking::AlarmWindow& AppointmentAlarmWindow();

}  // namespace editor

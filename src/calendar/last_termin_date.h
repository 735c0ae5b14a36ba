#pragma once

#include "platform/vb/ole_date.h"

namespace calendar {

// The day (time of day cut off) of the latest Datum_Ende of all appointments, day notes
// included; today when there is none, the value is empty or the database can't be used.
vb::OleDate GetLastTerminDate();

}  // namespace calendar

#pragma once

#include "booking/grid_write_service.h"

// The grid writes the calendar window runs: the program installs its booking service at
// start, tests install theirs or none.
namespace calendar {

// The installed service; nullptr when none is (the grid's write commands then do nothing).
void setGridWriteService(booking::GridWriteService* service);
booking::GridWriteService* gridWriteService();

}  // namespace calendar

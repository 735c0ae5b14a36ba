#pragma once

#include "core/edit_stamp.h"

// The booking procedures stamp their rows with the program's unique edit stamp.
namespace booking {

using core::EditStampCondition;
using core::EditStampParameters;
using core::UniqueEditStamp;

}  // namespace booking

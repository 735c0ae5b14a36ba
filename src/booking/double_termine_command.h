#pragma once

// The clean-up of duplicate appointments as the delete page of the appointment window and
// the maintenance page of the program settings start it: asks first, shows the hourglass,
// reports the count (or the error) and returns the rows deleted.
namespace booking {

int DeleteDoubleTermine();

}  // namespace booking

#pragma once

#include <QString>

namespace core {

// The workstation's name: the computer name, or the user's name, "@" and the computer
// name when the preference UserUsername_as_Computername is on. Set by the start once the
// workstation is named; empty before.
extern QString gStationName;

// The computer's host name as the system reports it, in full (the workstation's row
// stores it cut to the column's size); empty when the system gives none.
QString GetMachineName();

}  // namespace core

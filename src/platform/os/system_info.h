#pragma once

#include <QString>

// Names of this computer and of the user logged in.
namespace os {

// The computer's full host name, domain included; empty when the system gives none.
QString computerName();
// The login name of the user running the program, from the environment.
QString userName();

}  // namespace os

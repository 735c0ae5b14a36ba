/*
 * Defines the workstation name and returns the system's computer name.
 */
#include "core/workstation_name.h"

#include "platform/os/system_info.h"

namespace core {

QString gStationName;

QString GetMachineName() {
    return os::computerName();
}

}  // namespace core

#pragma once

namespace os {
class LocalInstance;
}

namespace calendar {

// Makes the calendar window answer the hand-over records that other programs send to the
// running copy: "BUSY" while the window is not loaded or not ready for a command, else
// the record is handed over and "OK" given.
void InstallHandOver(os::LocalInstance& instance);

}  // namespace calendar

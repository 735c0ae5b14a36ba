#pragma once

namespace os {
class LocalInstance;
}

namespace calendar {

// Makes the calendar window answer the hand-over records that other programs send to the
// running copy: "BUSY" while the window is not loaded or not ready for a command, else
// the person import's answer ("OK", or a refusal with its reason), given as soon as the
// import has taken or refused the record.
void InstallHandOver(os::LocalInstance& instance);

}  // namespace calendar

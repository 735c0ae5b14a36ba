#pragma once

#include <QString>

namespace os {
class LocalInstance;
}

namespace calendar {

// Makes the calendar window answer the hand-over records that other programs send to the
// running copy: "BUSY" while the window is not loaded or not ready for a command, else
// the person import's answer ("OK", or a refusal with its reason), given as soon as the
// import has taken or refused the record.
void InstallHandOver(os::LocalInstance& instance);

// Tells the user of this workstation that a hand-over was refused, in words of the user's
// language (`text`): in a box of the calendar window that neither blocks the window nor takes
// its focus, so that the desk sees why no appointment opened while it goes on working. The box
// stays until closed; a refusal told while it is open is added to it, the latest last, the
// box keeping the last five.
void TellRefusedHandOver(const QString& text);

}  // namespace calendar

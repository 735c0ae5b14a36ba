#pragma once

#include <functional>

// The end of the desktop session as the program sees it: the session manager's request
// to save data and end, and the termination signal that the system sends on shutdown.
// Both run one handler on the user-interface thread; the signal reaches it through a
// pipe, so nothing but a write happens inside the signal handler.
namespace calendar {

// Installs the handler (replacing an earlier one); the signal handler is set up once.
void InstallSessionEndHandler(std::function<void()> onSessionEnd);
// Removes the handler; a later request or signal ends the program without it.
void RemoveSessionEndHandler();
// Runs the handler as a session end would (for the session manager's request).
void RunSessionEndHandler();

}  // namespace calendar

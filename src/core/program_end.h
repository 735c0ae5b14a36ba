#pragma once

#include <functional>

// The ways the program ends, closes its windows and database for maintenance, and shows
// its start view.
namespace core {

// Ends the program at once: logs the workstation out, closes and releases the database
// and ends the process. Windows are not closed one by one, so no close handler runs.
// Errors are ignored.
void QuitProgram();

// Closes the main windows (the calendar, the appointment and the person window, in this
// order, with ui::gUnloadingAll set so that they really close), lets pending events run,
// and closes the database, which stays assigned; gDBIsOpen is cleared. Used before
// maintenance of the database file. Errors are ignored.
void CloseAllFormsAndDB();

// Shows the main window in the workstation's start view (gStartupForm): 0 the first
// page, n > 0 the page with index n - 1, n < 0 view mode -n. The calendar installs the
// function that does it; without one nothing is shown.
void ShowStartView();
void setStartViewShower(std::function<void()> show);

// Ends the process at once, without logging out or closing anything (Cancel on the
// missing database, closing the settings window without a database), with the exit status
// given (0 unless the start could not do what it was asked).
void EndProgramAtOnce(int exitStatus = 0);

// The end of the process used by QuitProgram and EndProgramAtOnce: std::exit with the exit
// status unless another is installed (tests install one that records the end). nullptr
// restores the default.
void setProcessEnd(std::function<void()> end);

// True once QuitProgram or EndProgramAtOnce has begun: the program takes nothing new on
// (another program's hand-over waits) while it closes.
bool ProgramEnding();

// Clears the installed functions and the end begun.
void resetProgramEnd();

}  // namespace core

#pragma once

#include "platform/os/program_copy.h"

// Where the program runs from. A program file in a network folder runs from a copy on this
// computer's disk (platform/os/program_copy.h), so that a drop of the folder never ends it;
// the installation (settings file, database, help, launchers' folder) stays in the network
// folder.
namespace app {

// The first step of the program's start, with `first` the outcome of os::StartFromLocalDisk,
// which main() takes before it makes the application object (so that a copy that runs in the
// process's place makes its own): where the program file lies in a network folder, its local
// copy ran in this process's place. Where the installation's network folder does not answer
// (the first look of a local copy at it, within a time limit, the program's own pages or the
// copy's read of the program), a box (text 4200, Try again and Quit) waits for it; where the
// folder answers without the program, the box says so (text 4203). Try again looks again (or
// waits again for the look still pending), and once the folder answers the start goes on (with
// a newer program placed there meanwhile, that program's copy runs in this process's place);
// Quit ends the program at once, having written nothing (with a look still pending, by _exit),
// and the call returns false.
bool RunFromLocalDisk(os::LocalStart first = os::StartFromLocalDisk());

// Once a run, after the start view shows: where the program in a network folder runs from
// there, the status line says why its copy was not made (text 4201); where it runs from a
// local copy, the program's launchers on the desktop, in the session start and in the
// desktop's application menu that still start the program in the network folder (made by an
// earlier version, or copied from one into the menu) are pointed at the local copy, and a
// launcher that could not be written is named in the status line (text 4202). The status
// line's tooltip holds the text whole for the rest of the run.
void SettleProgramPlace();

// Lets the next start settle the place again (tests).
void resetProgramPlace();

}  // namespace app

#pragma once

// The pages of the program file this process runs, held in memory of the process's own where
// the file lies in a network folder.
//
// The system reads the pages of a running program from its file when it first needs them, and
// again after it dropped them; where the file lies in a network folder that does not answer
// then, the process ends by SIGBUS. So the process's first initialiser, which runs before the
// libraries' initialisers (Qt's among them) and before any other code of the program, does
// this where the file lies on a file system that is not known to lie on this computer:
// 1. it watches for SIGBUS, from the one page of its code that the system read to run it, which
//    holds everything it runs until its other pages are its own: a SIGBUS from then on ends the
//    process with a line on stderr that names the folder and the status kExitFolderDropped,
//    never silently, for the whole run; then it takes its other pages into memory of the
//    process's own, waiting for a folder that does not answer up to kImageWaitSeconds; where it
//    can't, it runs this computer's copy of the program (as in 3.) or ends with that line;
// 2. it takes every page of the file that the process maps into memory of the process's own (a
//    private copy of each page, which the system never reads from the file again), with calls
//    that answer a read that failed with an error instead of a signal; a folder that does not
//    answer is waited for up to kImageWaitSeconds from the start, so that a drop of a few
//    seconds passes unnoticed;
// 3. where the folder does not answer within that time, and this computer holds the copy of
//    the program that an earlier start made (program_copy.h), that copy runs in the process's
//    place, told where its installation lies: it runs from this computer's disk and waits for
//    the folder with its box.
// What the system and its loader read of the file before that initialiser runs (the program's
// headers, the tables of its relocations and the pages these write to, and the page of the
// initialiser's first instruction) is theirs to tell.
namespace os {

// The exit status of a program that the network folder ended while it read the program file.
inline constexpr int kExitFolderDropped = 75;

// How long the pages of the program wait for a network folder that does not answer.
inline constexpr int kImageWaitSeconds = 10;

// 0 where every page of the program file that the process maps is in memory of its own: the
// first initialiser took them there, or this call does it now (where the initialiser found the
// file on a file system of this computer, or could not read it within the wait), waiting for
// the folder as the initialiser does. Else the error of the read that failed. The watch of
// SIGBUS stays for the whole run.
int KeepRunningImage();

// True where the process's first initialiser took the program's pages into memory of its own
// (the program file lies on a file system not known to lie on this computer).
bool RunningImageGuarded();

}  // namespace os

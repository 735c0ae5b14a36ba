#pragma once

#include <QString>
#include <functional>

#include "support/simulated_share.h"

// A start of a program that lies in a network folder (the simulated share) reads its file
// first for the system and its loader, then for the page of its first instruction (the guard's
// entry page: running_image.h), which no code of the program can guard; every read the program's
// code makes after that is guarded, the guard's own reads included.
//
// The number of reads before varies by a few from start to start (the system's read-ahead, which
// may also bring the first page of code with a read of the loader's), so a read counted from the
// start may fall before the code runs in one start and after it in another. This places the
// moment exactly instead: `firstHold` is a hold the caller set (SimulatedShare::holdCallsFrom) on
// the reads of `file` from the first on, before the start (made through a shell that runs the
// program in its place, since the start of a process waits for the system's reads of it). The
// reads are held, all of them, from any thread, and each time one is held the test looks where
// the process `processId` stands: in the system's start of the program, in its loader, at the
// first instruction of its code, or in a call that the code made. Until the code has run, the
// reads held go on and every later one is held again, so that no read slips past unseen while the
// test looks. At the first read after the page of the first instruction, `arm` sets the caller's
// rules, which count the reads held then and every later one, and the held reads go on.
struct CodeReads {
    bool armed = false;     // false where the process ended, or no read was held within a minute
    bool watching = false;  // the process caught SIGBUS as the code made its first read
};
CodeReads ArmAtTheCodesFirstRead(SimulatedShare& share, const QString& file, int firstHold,
                                 qint64 processId, const std::function<void()>& arm);

// Whether the process catches SIGBUS, as the system lists its signals.
bool CatchesBusErrors(qint64 processId);

// The environment's ASAN_OPTIONS with the address sanitizer's own SIGBUS handler left out: in a
// sanitized build that handler is set before the program's first initialiser, so a start would
// seem to catch SIGBUS from its first read. A start that ArmAtTheCodesFirstRead watches runs
// with it.
QString SanitizerOptionsLeavingBusErrorsToTheProgram();

// Keeps the share down for `milliseconds` from the moment the call of `rule` (one that drops
// the share) failed, then brings it back and clears the rules. False where the call did not
// fail while `running` said the program ran (it made fewer calls of the kind): the share is
// left up then.
bool KeepDownAfterTheDrop(SimulatedShare& share, int rule, int milliseconds,
                          const std::function<bool()>& running);

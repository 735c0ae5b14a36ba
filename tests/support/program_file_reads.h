#pragma once

#include <QString>
#include <functional>

#include "support/simulated_share.h"

// A start of a program that lies in a network folder (the simulated share) reads its file
// first for the system and its loader (and, in a sanitized build, for the sanitizer's code), then
// for the page of the guard's first instruction (its entry page: running_image.h), which no code
// of the program can guard; every read after it is guarded, the guard's own reads included.
//
// The number of reads before varies by a few from start to start (the system's read-ahead, which
// may also bring the entry page with a read of the loader's), so a read counted from the start
// may fall before the guard runs in one start and after it in another. This places the moment
// exactly instead: `firstHold` is a hold the caller set (SimulatedShare::holdCallsFrom) on the
// reads of `file` from the first on, before the start (made through a shell that runs the
// program in its place, since the start of a process waits for the system's reads of it). The
// reads are held, all of them, from any thread, and each time one is held the test looks where
// the process `processId` stands (/proc/<pid>/syscall, maps and pagemap): whether it waits at a
// fault of an instruction of the entry page, which is not in its memory yet. The reads held go on
// and every later one is held again, so that no read slips past unseen while the test looks,
// until the first read after the one that brought the entry page (or, where that page came with
// an earlier read, the first read while the process catches SIGBUS, which its guard set): then
// `arm` sets the caller's rules, which count the reads held then and every later one, and the
// held reads go on.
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

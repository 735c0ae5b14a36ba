#pragma once

#include <QString>
#include <functional>

#include "support/simulated_share.h"

// A start of a program that lies in a network folder (the simulated share) reads its file
// before it watches for SIGBUS (the system and its loader, and the code that sets the watch,
// which no code of the program can guard: running_image.h); every read after is guarded.
//
// The number of reads before the watch varies by a few from start to start (the system's
// read-ahead), so a read counted from the start may fall before the watch in one start and after
// it in another. This places the moment exactly instead: `firstHold` is a hold the caller set
// (SimulatedShare::holdCallsFrom) on the reads of `file` from the first on, before the start
// (made through a shell that runs the program in its place, since the start of a process waits
// for the system's reads of it). The reads are held, all of them, from any thread, until one
// is held while the process `processId` catches SIGBUS; each time it does not yet, the reads
// held go on and every later one is held again, so that no read slips past unseen while the
// test looks. Then `arm` sets the caller's rules, which count the reads held then (they come
// after the watch) and every later one, and the held reads go on. False where the process
// ended, or no read was held within a minute.
bool ArmOnceWatching(SimulatedShare& share, const QString& file, int firstHold, qint64 processId,
                     const std::function<void()>& arm);

// Whether the process catches SIGBUS, as the system lists its signals.
bool CatchesBusErrors(qint64 processId);

// The environment's ASAN_OPTIONS with the address sanitizer's own SIGBUS handler left out: in a
// sanitized build that handler is set before the program's first initialiser, so a start
// watched by ArmOnceWatching would seem to catch SIGBUS from its first read. A start that
// ArmOnceWatching watches runs with it.
QString SanitizerOptionsLeavingBusErrorsToTheProgram();

// Keeps the share down for `milliseconds` from the moment the call of `rule` (one that drops
// the share) failed, then brings it back and clears the rules. False where the call did not
// fail while `running` said the program ran (it made fewer calls of the kind): the share is
// left up then.
bool KeepDownAfterTheDrop(SimulatedShare& share, int rule, int milliseconds,
                          const std::function<bool()>& running);

#pragma once

#include <QString>
#include <functional>

#include "support/simulated_share.h"

// The reads of a program file in a network folder (the simulated share) that a start of the
// program makes before it watches for SIGBUS: those of the system and its loader, and of the
// code that sets the watch, which no code of the program can guard (running_image.h). A start
// after them meets a drop of the folder with the watch in place.
//
// `start` starts the program from the share and gives its process id (0 where it did not
// start); `end` ends it (it is killed first). For each read counted, a start is made whose read
// of that number waits while the process is looked at: whether it catches SIGBUS yet.
int ReadsBeforeTheBusErrorWatch(SimulatedShare& share, const QString& file,
                                const std::function<qint64()>& start,
                                const std::function<void()>& end);

// Whether the process catches SIGBUS, as the system lists its signals.
bool CatchesBusErrors(qint64 processId);

// Keeps the share down for `milliseconds` from the moment the call of `rule` (one that drops
// the share) failed, then brings it back and clears the rules. False where the call did not
// fail while `running` said the program ran (it made fewer calls of the kind): the share is
// left up then.
bool KeepDownAfterTheDrop(SimulatedShare& share, int rule, int milliseconds,
                          const std::function<bool()>& running);

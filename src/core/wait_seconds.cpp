/*
 * Waits by polling: each turn runs the pending events first, then sleeps at most 100 ms.
 */
#include "core/wait_seconds.h"

#include <QElapsedTimer>
#include <QThread>

#include "core/pending_events.h"

namespace core {

void WaitSeconds(float seconds) {
    QElapsedTimer clock;
    clock.start();
    const double limit = static_cast<double>(seconds) * 1000.0;
    for (;;) {
        RunPendingEvents();
        const double left = limit - static_cast<double>(clock.elapsed());
        // A negative wait returns after one run of events. A wait of 0 has 0 left, sleeps 1 ms and
        // ends on the next turn.
        if (left < 0)
            return;
        // The extra millisecond makes the last sleep pass the limit, so the next turn ends the
        // wait.
        QThread::msleep(static_cast<unsigned long>(qMin(100.0, left + 1.0)));
    }
}

}  // namespace core

#include "core/wait_seconds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace core {

void WaitSeconds(float seconds) {
    QElapsedTimer clock;
    clock.start();
    const double limit = static_cast<double>(seconds) * 1000.0;
    for (;;) {
        QCoreApplication::processEvents();
        const double left = limit - static_cast<double>(clock.elapsed());
        if (left < 0)
            return;
        QThread::msleep(static_cast<unsigned long>(qMin(100.0, left + 1.0)));
    }
}

}  // namespace core

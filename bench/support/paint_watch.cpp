/*
 * Flags a widget's paint events through an event filter, and lets wait() run a nested event loop
 * until a paint has been seen and the event dispatcher is about to go idle.
 */
#include "support/paint_watch.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace bench {

PaintWatch::PaintWatch(QWidget* widget) : widget_(widget) {
    widget_->installEventFilter(this);
}

PaintWatch::~PaintWatch() {
    widget_->removeEventFilter(this);
}

void PaintWatch::wait(int timeoutMs) {
    QEventLoop loop;
    bool timedOut = false;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // Quitting on aboutToBlock instead of on the paint itself lets the loop first handle the
    // events queued after the paint.
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (painted_)
                             loop.quit();
                     });
    timeout.start(timeoutMs);
    loop.exec();
    if (timedOut)
        throw std::runtime_error("the window was not painted");
    // Reset so that the next wait needs a fresh paint.
    painted_ = false;
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == QEvent::Paint)
        painted_ = true;
    // Returning false passes the paint event on to the widget unchanged.
    return false;
}

}  // namespace bench

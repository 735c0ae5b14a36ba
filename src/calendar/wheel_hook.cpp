/*
 * Catches vertical wheel turns aimed at any widget of one window and hands them to a single
 * handler, which gets key flags, rotation and a window-relative position; each such turn is then
 * consumed. While installed, the filter sits on the whole application, so it sees every event of
 * every window. install and remove switch that filter and keep installed_ in step with it, and the
 * destructor removes it.
 */
#include "calendar/wheel_hook.h"

#include <QApplication>
#include <QWheelEvent>

namespace calendar {

namespace {
// Each button and key adds its own bit, so they combine: the left button held with Shift gives 1 +
// 4 = 5.
int keyFlags(const QWheelEvent* wheel) {
    int flags = 0;
    if (wheel->buttons() & Qt::LeftButton) {
        flags |= 1;
    }
    if (wheel->buttons() & Qt::RightButton) {
        flags |= 2;
    }
    if (wheel->modifiers() & Qt::ShiftModifier) {
        flags |= 4;
    }
    if (wheel->modifiers() & Qt::ControlModifier) {
        flags |= 8;
    }
    if (wheel->buttons() & Qt::MiddleButton) {
        flags |= 16;
    }
    return flags;
}
}  // namespace

WheelHook::WheelHook(QWidget* window, Handler handler)
    : QObject(window), window_(window), handler_(std::move(handler)) {}

WheelHook::~WheelHook() {
    remove();
}

void WheelHook::install() {
    if (installed_ || qApp == nullptr) {
        return;
    }
    qApp->installEventFilter(this);
    installed_ = true;
}

void WheelHook::remove() {
    if (!installed_) {
        return;
    }
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    installed_ = false;
}

bool WheelHook::eventFilter(QObject* watched, QEvent* event) {
    // Only widgets can be matched to the window. window_ is a QPointer, so it reads null once the
    // window is gone, and from then on every event passes through untouched.
    if (event->type() != QEvent::Wheel || window_ == nullptr || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != window_) {
        return false;
    }
    auto* wheel = static_cast<QWheelEvent*>(event);
    const int delta = wheel->angleDelta().y();
    if (delta == 0) {
        return false;  // a sideways turn is left to the control
    }
    // The global position is mapped into window_ rather than into the watched control, so every
    // control reports positions in the same frame.
    const QPoint pos = window_->mapFromGlobal(wheel->globalPosition().toPoint());
    if (handler_) {
        handler_(keyFlags(wheel), delta, pos.x(), pos.y());
    }
    return true;
}

}  // namespace calendar

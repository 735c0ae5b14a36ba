#include "core/pending_events.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/ui/user_action.h"

namespace core {

namespace {

// What the user gives a window: keys, mouse buttons, the wheel, touches, gestures, a context
// menu asked for by the keyboard and a request to close it. Hovering (enter, leave) changes
// nothing and is let through.
bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::NativeGesture:
        case QEvent::ContextMenu:
        case QEvent::Close:
            return true;
        default:
            return false;
    }
}

// A drag that another program brings over a window: the window system hands it to the window
// as the application's own event, and its data ends with the drag.
bool isDrag(QEvent::Type type) {
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

// Hands the held events to their receivers, in the order they came.
void handOn(const std::vector<std::pair<QPointer<QObject>, std::shared_ptr<QEvent>>>& held) {
    for (const auto& [receiver, event] : held) {
        if (receiver)
            QCoreApplication::sendEvent(receiver, event.get());
    }
}

}  // namespace

void RunPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ClosingCancels::ClosingCancels(QWidget* window, std::function<bool(const QKeyEvent&)> isCloseKey)
    : window_(window->windowHandle()),
      isCloseKey_(std::move(isCloseKey)),
      loopLevel_(QThread::currentThread()->loopLevel()) {
    QCoreApplication::instance()->installEventFilter(this);
}

ClosingCancels::~ClosingCancels() {
    QCoreApplication::instance()->removeEventFilter(this);
    if (held_.empty())
        return;
    // Handed on once the handler that started the operation has finished, as if they had
    // waited in their queue.
    if (ui::currentUserAction() == 0)
        handOn(held_);
    else
        ui::atUserActionEnd([held = std::move(held_)] { handOn(held); });
}

bool ClosingCancels::runPendingEvents() {
    // The user's input is let run here on purpose: the request to close the window reaches
    // the program only as such input, and the event filter below takes it and holds back
    // every other key and click, so that none runs inside the operation.
    QCoreApplication::processEvents();
    return !cancelled_;
}

bool ClosingCancels::eventFilter(QObject* receiver, QEvent* event) {
    // A shortcut is the user's key too, and the text of an input method (a composed
    // character) the user's typing: they reach their action or the widget with the focus, not
    // a window.
    const bool toAnyReceiver =
        event->type() == QEvent::Shortcut || event->type() == QEvent::InputMethod;
    const bool fromWindowSystem =
        event->spontaneous() && receiver->isWindowType() && isUserInput(event->type());
    const bool drag = receiver->isWindowType() && isDrag(event->type());
    // A window with an event loop of its own (a box that asks something, a drag of the
    // program's own) takes the user's input as always.
    if ((!toAnyReceiver && !fromWindowSystem && !drag) ||
        QThread::currentThread()->loopLevel() > loopLevel_)
        return false;
    // A drag can't wait for its turn: it is refused.
    if (drag) {
        event->ignore();
        return true;
    }
    if (receiver == window_ && !cancelled_) {
        if (event->type() == QEvent::Close) {
            cancelled_ = true;
            return true;
        }
        if (event->type() == QEvent::KeyPress && isCloseKey_(*static_cast<QKeyEvent*>(event))) {
            cancelled_ = true;
            closeKey_ = static_cast<QKeyEvent*>(event)->key();
            return true;
        }
    }
    if (receiver == window_ && event->type() == QEvent::KeyRelease && closeKey_ != 0 &&
        static_cast<QKeyEvent*>(event)->key() == closeKey_)
        return true;
    held_.emplace_back(receiver, std::shared_ptr<QEvent>(event->clone()));
    return true;
}

}  // namespace core

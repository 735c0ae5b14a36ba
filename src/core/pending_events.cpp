#include "core/pending_events.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <algorithm>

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

// The window that an event for `receiver` goes to: the window itself, or the window of the
// widget that holds the receiver (a shortcut's action, the field that takes composed text).
QWindow* windowOf(QObject* receiver) {
    if (auto* window = qobject_cast<QWindow*>(receiver))
        return window;
    for (QObject* holder = receiver; holder != nullptr; holder = holder->parent()) {
        if (auto* widget = qobject_cast<QWidget*>(holder))
            return widget->window()->windowHandle();
    }
    return nullptr;
}

// Whether a click that the window system hands to `window` lands on a control that is locked
// (disabled) as it comes, which takes no click.
bool landsOnLockedControl(QObject* window, const QMouseEvent& click) {
    const QWidgetList tops = QApplication::topLevelWidgets();
    const auto top = std::find_if(tops.begin(), tops.end(), [window](const QWidget* widget) {
        return widget->windowHandle() == window;
    });
    if (top == tops.end())
        return false;
    const QWidget* target = (*top)->childAt(click.position().toPoint());
    return !(target != nullptr ? target : *top)->isEnabled();
}

}  // namespace

void RunPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ClosingCancels::ClosingCancels(QWidget* window, std::function<bool(const QKeyEvent&)> isCloseKey,
                               std::function<bool(const QKeyEvent&)> isLockedKey)
    : window_(window->windowHandle()),
      isCloseKey_(std::move(isCloseKey)),
      isLockedKey_(std::move(isLockedKey)),
      loopLevel_(QThread::currentThread()->loopLevel()) {
    QCoreApplication::instance()->installEventFilter(this);
}

ClosingCancels::~ClosingCancels() {
    QCoreApplication::instance()->removeEventFilter(this);
    // What the user gave the window that the user closed goes with it: a key typed into it
    // must not act in a window that is closing (a save in a window the user left).
    if (cancelled_) {
        std::erase_if(held_, [this](const HeldEvent& held) {
            return held.first.isNull() || windowOf(held.first) == window_;
        });
    }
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
    letIn_ = true;
    QCoreApplication::processEvents();
    letIn_ = false;
    return !cancelled_;
}

bool ClosingCancels::dropKey(const QKeyEvent& key) {
    if (std::find(droppedKeys_.begin(), droppedKeys_.end(), key.key()) == droppedKeys_.end())
        droppedKeys_.push_back(key.key());
    return true;
}

bool ClosingCancels::eventFilter(QObject* receiver, QEvent* event) {
    // The user's input comes in only while the waiting events run; what reaches a window
    // otherwise is the program's own doing, and a box with an event loop of its own (one that
    // asks something, a drag of the program's own) takes the user's input as always.
    if (!letIn_ || QThread::currentThread()->loopLevel() > loopLevel_)
        return false;
    // A shortcut is the user's key too, and the text of an input method (a composed
    // character) the user's typing: they reach their action or the widget with the focus, not
    // a window.
    const bool toAnyReceiver =
        event->type() == QEvent::Shortcut || event->type() == QEvent::InputMethod;
    const bool fromWindowSystem =
        event->spontaneous() && receiver->isWindowType() && isUserInput(event->type());
    const bool drag = receiver->isWindowType() && isDrag(event->type());
    if (!toAnyReceiver && !fromWindowSystem && !drag)
        return false;
    // A drag can't wait for its turn: it is refused.
    if (drag) {
        event->ignore();
        return true;
    }
    // A click on a locked control is dropped as the control drops it, press and release: held,
    // it would reach the control once the operation has ended and unlocked it.
    if (fromWindowSystem && (event->type() == QEvent::MouseButtonPress ||
                             event->type() == QEvent::MouseButtonDblClick)) {
        const auto& click = *static_cast<QMouseEvent*>(event);
        if (landsOnLockedControl(receiver, click)) {
            droppedButtons_ |= click.button();
            return true;
        }
    }
    if (fromWindowSystem && event->type() == QEvent::MouseButtonRelease) {
        const auto& release = *static_cast<QMouseEvent*>(event);
        if (droppedButtons_ & release.button()) {
            droppedButtons_ &= ~release.button();
            return true;
        }
    }
    if (receiver == window_) {
        if (event->type() == QEvent::KeyPress) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (!cancelled_ && isCloseKey_(key)) {
                cancelled_ = true;
                return dropKey(key);
            }
            if (isLockedKey_ && isLockedKey_(key))
                return dropKey(key);
        }
        if (event->type() == QEvent::KeyRelease) {
            const auto& key = *static_cast<QKeyEvent*>(event);
            const auto dropped = std::find(droppedKeys_.begin(), droppedKeys_.end(), key.key());
            if (dropped != droppedKeys_.end()) {
                if (!key.isAutoRepeat())
                    droppedKeys_.erase(dropped);
                return true;
            }
        }
        if (event->type() == QEvent::Close && !cancelled_) {
            cancelled_ = true;
            return true;
        }
    }
    held_.emplace_back(receiver, std::shared_ptr<QEvent>(event->clone()));
    return true;
}

}  // namespace core

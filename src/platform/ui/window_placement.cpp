#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

#include "platform/ui/form_registry.h"
#include "platform/ui/window_manager_frame.h"

namespace ui {

namespace {

// The borders of a window's frame as they are now: nothing while it has none.
QMargins shownFrameMargins(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle();
        handle != nullptr && !handle->frameMargins().isNull())
        return handle->frameMargins();
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// The borders of a window's frame: those the window manager gives it (told before the
// window is shown), else those Qt knows of it once it has been shown, else those of its
// owner (a window manager frames windows alike).
QMargins frameMargins(const QWidget* window, const QWidget* owner) {
    if (const std::optional<QMargins> managed = windowManagerFrameMargins(window))
        return *managed;
    if (const QMargins own = shownFrameMargins(window); !own.isNull())
        return own;
    if (owner == nullptr || !owner->isVisible())
        return {};
    return shownFrameMargins(owner);
}

const QWidget* ownerOf(const QWidget* window) {
    if (const QWidget* parent = window->parentWidget()) {
        return parent->window();
    }
    if (gActiveMainForm != nullptr && gActiveMainForm != window && gActiveMainForm->isVisible()) {
        return gActiveMainForm;
    }
    const QWidget* active = QApplication::activeWindow();
    return active != window ? active : nullptr;
}

bool isPlacedWindow(const QWidget* widget) {
    if (!widget->isWindow()) {
        return false;
    }
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet || type == Qt::Tool;
}

}  // namespace

QRect fitFrameInto(const QRect& frame, const QRect& available) {
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int left = std::clamp(frame.left(), available.left(), available.right() - width + 1);
    const int top = std::clamp(frame.top(), available.top(), available.bottom() - height + 1);
    return {left, top, width, height};
}

namespace {

// Where a window goes: the screen area it must lie in, the borders of its frame and the
// frame as it stands.
struct Placement {
    QRect available;
    QMargins margins;
    QRect frame;
};

std::optional<Placement> placementOf(QWidget* window, const QWidget* owner) {
    if (window->windowState() &
        (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        return std::nullopt;
    }
    const QScreen* screen = owner != nullptr ? owner->screen() : window->screen();
    if (screen == nullptr) {
        return std::nullopt;
    }
    const QMargins margins = frameMargins(window, owner);
    return Placement{screen->availableGeometry(), margins,
                     window->geometry().marginsAdded(margins)};
}

// Makes the window no larger than `inner`. A window of fixed size gives way too: it is cut
// rather than left off the screen.
void shrinkTo(QWidget* window, const QSize& inner) {
    window->setMinimumSize(window->minimumSize().boundedTo(inner));
    window->resize(inner);
}

// Puts the window's frame at `frame`, fitted into the area.
void placeFrame(QWidget* window, const Placement& placement, const QRect& frame) {
    const QRect fitted = fitFrameInto(frame, placement.available);
    if (fitted == placement.frame) {
        return;
    }
    const QRect inner = fitted.marginsRemoved(placement.margins);
    if (inner.size() != window->size()) {
        shrinkTo(window, inner.size());
    }
    if (!window->testAttribute(Qt::WA_WState_Created)) {
        window->move(fitted.topLeft());  // not created yet, a window is placed by its frame
    } else {
        // Once created, a window's position is that of its frame as far as Qt knows the
        // frame, which it does not before the window manager has framed the window: moved
        // to the frame's place, the window itself would go there, its title bar above it.
        window->move(inner.topLeft() - (window->geometry().topLeft() - window->pos()));
    }
}

}  // namespace

void fitWindowIntoScreen(QWidget* window) {
    const QWidget* owner = ownerOf(window);
    if (const std::optional<Placement> placement = placementOf(window, owner)) {
        placeFrame(window, *placement, placement->frame);
    }
}

void centreWindowOnOwner(QWidget* window) {
    const QWidget* owner = ownerOf(window);
    if (const std::optional<Placement> placement = placementOf(window, owner)) {
        QRect frame = placement->frame;
        frame.moveCenter(owner != nullptr && owner->isVisible() ? owner->frameGeometry().center()
                                                                : placement->available.center());
        placeFrame(window, *placement, frame);
    }
}

QWidget* promptOwner() {
    if (QWidget* active = QApplication::activeWindow()) {
        return active;
    }
    return gActiveMainForm != nullptr && gActiveMainForm->isVisible() ? gActiveMainForm : nullptr;
}

namespace {

// The property that marks the window (QWindow) of a widget shown and not yet framed by the
// window manager.
constexpr const char* kAwaitingFrame = "placementAwaitingFrame";
// The property of a widget that places itself when shown.
constexpr const char* kPlacesItself = "placementPlacesItself";

// Once the window manager has framed a window, its frame as the X server has it lies
// inside the area. Qt can move a window it has just shown back to where it stood a moment
// before (it takes the window manager's news of an earlier request for the place it
// resizes the window at), so Qt's own idea of the place is not asked.
void keepFramedWindowInside(QWidget* window) {
    const std::optional<QRect> frame = windowManagerFrame(window);
    const std::optional<QMargins> margins = windowManagerFrameMargins(window);
    const QWidget* owner = ownerOf(window);
    const QScreen* screen = owner != nullptr ? owner->screen() : window->screen();
    if (!frame || !margins || screen == nullptr ||
        (window->windowState() &
         (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
        return;
    }
    const QRect fitted = fitFrameInto(*frame, screen->availableGeometry());
    if (fitted == *frame) {
        return;
    }
    if (fitted.size() != frame->size()) {
        shrinkTo(window, fitted.marginsRemoved(*margins).size());
    }
    moveManagedFrame(window, fitted.topLeft());
}

class PlacementFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (!isPlacedWindow(widget)) {
                return false;
            }
            if (!widget->property(kPlacesItself).toBool()) {
                askWindowManagerFrameMargins(widget);
                // A question (a modal dialog) that its code did not place belongs over the
                // window that asks it; Qt leaves its place to the window manager.
                if (widget->isModal() && !widget->testAttribute(Qt::WA_Moved)) {
                    centreWindowOnOwner(widget);
                } else {
                    fitWindowIntoScreen(widget);
                }
            }
            if (QWindow* handle = widget->windowHandle()) {
                handle->setProperty(kAwaitingFrame, true);
            }
        } else if (event->type() == QEvent::Expose && watched->isWindowType() &&
                   watched->property(kAwaitingFrame).toBool() &&
                   static_cast<QWindow*>(watched)->isExposed()) {
            // Shown on the screen: the window manager has framed it.
            watched->setProperty(kAwaitingFrame, false);
            if (QWidget* widget = QWidget::find(static_cast<QWindow*>(watched)->winId())) {
                keepFramedWindowInside(widget);
            }
        }
        return false;
    }
};

}  // namespace

void setPlacesItself(QWidget* window) {
    window->setProperty(kPlacesItself, true);
}

void installWindowPlacement() {
    static PlacementFilter* filter = nullptr;
    if (filter == nullptr) {
        filter = new PlacementFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace ui

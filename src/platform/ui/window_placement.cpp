#include "platform/ui/window_placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/ui/form_registry.h"

namespace ui {

namespace {

// The borders of a window's frame: the window's own once it has been shown, else those
// of another shown window (the window manager gives all windows the same).
QMargins frameMargins(const QWidget* window, const QWidget* owner) {
    const auto margins = [](const QWidget* w) {
        const QRect frame = w->frameGeometry();
        const QRect inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    };
    const QMargins own = margins(window);
    if (!own.isNull() || owner == nullptr || !owner->isVisible()) {
        return own;
    }
    return margins(owner);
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

class PlacementFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (isPlacedWindow(widget)) {
                fitWindowIntoScreen(widget);
            }
        }
        return false;
    }
};

}  // namespace

QRect fitFrameInto(const QRect& frame, const QRect& available) {
    const int width = std::min(frame.width(), available.width());
    const int height = std::min(frame.height(), available.height());
    const int left = std::clamp(frame.left(), available.left(), available.right() - width + 1);
    const int top = std::clamp(frame.top(), available.top(), available.bottom() - height + 1);
    return {left, top, width, height};
}

void fitWindowIntoScreen(QWidget* window) {
    if (window->windowState() &
        (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
        return;
    }
    const QWidget* owner = ownerOf(window);
    const QScreen* screen = owner != nullptr ? owner->screen() : window->screen();
    if (screen == nullptr) {
        return;
    }
    const QMargins margins = frameMargins(window, owner);
    const QRect frame = window->geometry().marginsAdded(margins);
    const QRect fitted = fitFrameInto(frame, screen->availableGeometry());
    if (fitted == frame) {
        return;
    }
    const QSize inner = fitted.marginsRemoved(margins).size();
    if (inner != window->size()) {
        // A window of fixed size gives way too: it is cut rather than left off the screen.
        window->setMinimumSize(window->minimumSize().boundedTo(inner));
        window->resize(inner);
    }
    window->move(fitted.topLeft());  // a window's position is that of its frame
}

void installWindowPlacement() {
    static PlacementFilter* filter = nullptr;
    if (filter == nullptr) {
        filter = new PlacementFilter(qApp);
        qApp->installEventFilter(filter);
    }
}

}  // namespace ui

/*
 * Wraps a handler in a QObject event filter that the control owns, so the filter is deleted with
 * the control. Each event runs through ui::guarded, and an event counts as used up only when the
 * handler finished and returned true.
 */
#include "editor/event_hooks.h"

#include <QWidget>

namespace editor {

namespace {

class ControlEvents : public QObject {
  public:
    ControlEvents(QObject* parent, std::function<bool(QEvent*)> handle)
        : QObject(parent), handle_(std::move(handle)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        bool used = false;
        ui::guarded([&] { used = handle_(event); });
        return used;
    }

  private:
    std::function<bool(QEvent*)> handle_;
};

}  // namespace

void onControlEvents(QWidget* control, std::function<bool(QEvent* event)> handle) {
    control->installEventFilter(new ControlEvents(control, std::move(handle)));
}

}  // namespace editor

#pragma once

#include <QObject>
#include <functional>

#include "platform/ui/error_boundary.h"

class QEvent;
class QWidget;

namespace editor {

// A handler of a window's event run inside the error boundary of the window's events.
template <typename F>
auto guardedHandler(F body) {
    return [body] { ui::guarded(body); };
}

// Hands the events of one control to `handle` before the control sees them; `handle`
// gives true when it used an event up. Runs inside the error boundary.
void onControlEvents(QWidget* control, std::function<bool(QEvent* event)> handle);

}  // namespace editor

#include "platform/ui/guarded_timer.h"

#include <QPointer>

#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"

namespace ui {

GuardedTimer::GuardedTimer(QObject* parent) : QTimer(parent) {
    connect(this, &QTimer::timeout, this, &GuardedTimer::fire);
}

bool GuardedTimer::fire() {
    if (!tick_ || running_ || (skipWhilePromptOpen_ && gModalPromptOpen)) {
        return false;
    }
    // A tick may close the window that owns the timer: it runs on copies and clears
    // the running mark only while the timer still exists.
    const std::function<void()> tick = tick_;
    const QString title = errorTitle_;
    QPointer<GuardedTimer> self(this);
    running_ = true;
    ScopeExit clearRunning([&self] {
        if (self) {
            self->running_ = false;
        }
    });
    if (title.isEmpty()) {
        guarded(tick);
    } else {
        guarded(title, tick);
    }
    return true;
}

}  // namespace ui

#include "platform/ui/user_action.h"

#include <QThread>
#include <utility>
#include <vector>

#include "platform/ui/error_boundary.h"

namespace ui {

namespace {

// An action that runs now: its number, the depth of event loops it began in, and what
// waits for its end. Actions opened in a nested event loop lie above the one that opened
// that loop.
struct OpenAction {
    quint64 number = 0;
    int loopLevel = 0;
    std::vector<std::function<void()>> atEnd;
};

std::vector<OpenAction>& openActions() {
    static std::vector<OpenAction> actions;
    return actions;
}

quint64 lastNumber = 0;

int loopLevel() {
    QThread* thread = QThread::currentThread();
    return thread != nullptr ? thread->loopLevel() : 0;
}

}  // namespace

UserAction::UserAction() {
    std::vector<OpenAction>& actions = openActions();
    const int level = loopLevel();
    if (actions.empty() || actions.back().loopLevel < level) {
        actions.push_back(OpenAction{++lastNumber, level, {}});
        outermost_ = true;
    }
}

UserAction::~UserAction() {
    end();
}

void UserAction::end() {
    if (ended_) {
        return;
    }
    ended_ = true;
    if (!outermost_) {
        return;
    }
    std::vector<OpenAction>& actions = openActions();
    if (actions.empty()) {
        return;
    }
    // The action opened last is this one: a nested event loop ends before the handler that
    // opened it.
    std::vector<std::function<void()>> atEnd = std::move(actions.back().atEnd);
    actions.pop_back();
    for (const std::function<void()>& step : atEnd) {
        guarded(step);
    }
}

quint64 currentUserAction() {
    const std::vector<OpenAction>& actions = openActions();
    return actions.empty() ? 0 : actions.back().number;
}

bool atUserActionEnd(std::function<void()> atEnd) {
    std::vector<OpenAction>& actions = openActions();
    if (actions.empty()) {
        return false;
    }
    actions.back().atEnd.push_back(std::move(atEnd));
    return true;
}

}  // namespace ui

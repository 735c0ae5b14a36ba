/*
 * Keeps one program-wide action in a function-local static; runBeforePrompt calls it only once one
 * has been set.
 */
#include "platform/ui/before_prompt.h"

namespace ui {

namespace {

std::function<void()>& beforePrompt() {
    static std::function<void()> action;
    return action;
}

}  // namespace

void setBeforePrompt(std::function<void()> action) {
    beforePrompt() = std::move(action);
}

void runBeforePrompt() {
    if (beforePrompt())
        beforePrompt()();
}

}  // namespace ui

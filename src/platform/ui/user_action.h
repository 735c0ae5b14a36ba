#pragma once

#include <QtGlobal>
#include <functional>

// One thing the user did, from the start of its event to its end: a click, a key, a menu
// choice or a timer's tick, with every fill, save, search and handler it sets off on the
// way. The error boundary opens one around each event handler. What is to be told once
// per action, rather than once per row that met it (a box that sums up what could not be
// read), is put off to the action's end.
namespace ui {

class UserAction {
  public:
    // A handler run inside another one's action is part of it; one run by an event loop
    // that the other opened (a modal window or box) is an action of its own.
    UserAction();
    ~UserAction();
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;

    // Ends the action here: when this is the action's outermost part, runs what was put
    // off to its end. The destructor ends it when this was not called.
    void end();

  private:
    bool outermost_ = false;
    bool ended_ = false;
};

// The number of the action that runs now, 0 outside any; every action has its own.
quint64 currentUserAction();

// Runs `atEnd` when the action that runs now ends (after the handler's own boxes). Gives
// false, and keeps nothing, outside any action.
bool atUserActionEnd(std::function<void()> atEnd);

}  // namespace ui

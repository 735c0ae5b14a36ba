#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <optional>

class QWidget;

// The borders of the frame the window manager gives a top-level window, known before the
// window is first shown (from an X11 window manager that follows the extended window
// manager hints; elsewhere Qt learns them once the window is shown).
namespace ui {

// Asks the window manager which borders it will give the window (it answers for a window
// of the program's own with the window's decoration hints), and keeps its answer with the
// window. Called as the window is about to be shown, once its hints are set. Nothing on
// other platforms, for a window not created yet or one the window manager manages, without
// a running window manager that offers the request (one that has ended leaves its hints
// behind), or when its answer does not come within a fifth of a second.
void askWindowManagerFrameMargins(QWidget* window);

// The borders of the window's frame: those the window manager has set for the window it
// manages, else the answer it gave when asked before the window was shown; nothing when
// neither is known.
std::optional<QMargins> windowManagerFrameMargins(const QWidget* window);

// The frame around a window the window manager manages, as the X server has it once the
// window manager has handled everything the program asked of it so far (Qt may not have
// heard of it yet). Nothing on other platforms, for a window the window manager does not
// manage, or when the window manager does not answer within a fifth of a second. Not asked
// again for a window whose borders it did not tell when asked before the window was shown.
std::optional<QRect> windowManagerFrame(const QWidget* window);

// Asks the window manager to move the frame of a window it manages to `frameTopLeft`,
// whatever Qt believes of the window's place. Nothing off X11.
void moveManagedFrame(const QWidget* window, const QPoint& frameTopLeft);

// For tests: called each time the program asks the window manager and waits for its answer,
// with the window the answer is for. nullptr takes it away.
using WindowManagerWaitHook = void (*)(const QWidget* window);
void setWindowManagerWaitHook(WindowManagerWaitHook hook);

}  // namespace ui

#pragma once

#include <QRect>

class QWidget;

// What the X server shows of the program's windows under a window manager, read from the
// server itself rather than from what Qt has heard of it so far.
namespace managed_frames {

// Returns once the window manager has handled everything the program asked of it so far:
// the window manager answers requests in turn, and this asks it for something of its own.
void syncWithWindowManager();

// The frame the window manager put around a shown window, as the X server has it: the
// place and size of the window manager's frame window that holds it, border included; a
// pop-up's own place. Empty when the window manager has not framed the window.
QRect managedFrame(const QWidget* window);

// Whether the X server shows the X window `window` (mapped, and each window that holds it):
// false for one unmapped or destroyed.
bool viewable(unsigned int window);

}  // namespace managed_frames

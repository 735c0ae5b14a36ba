#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Windows open whole inside the available area of a screen (the desktop less panels and
// docks): a window keeps the place its code gave it where it fits there, is moved inside
// where it does not, and is shrunk to the area when it is larger.
namespace ui {

// The window frame `frame` (the window with its title bar and borders) moved into
// `available`, and no larger than it.
QRect fitFrameInto(const QRect& frame, const QRect& available);

// Fits a top-level window into the available area of the screen of its owner: its parent
// window, else the program's window activated last, else the screen it is on. Frame
// borders not known yet (a window not shown before) are taken as the owner's.
void fitWindowIntoScreen(QWidget* window);

// From now on every top-level window of the program (not menus or tool tips) is fitted
// when it is shown, before it appears. Installing twice changes nothing.
void installWindowPlacement();

}  // namespace ui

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
// window, else the program's window activated last, else the screen it is on. The frame's
// borders are those the window manager gives the window (it is asked before the window is
// first shown), else those Qt knows of it, else the owner's.
void fitWindowIntoScreen(QWidget* window);

// Places a window (a message box, a question) with its frame centred on its owner's
// frame (on the available area of the screen without a shown owner), whole inside the area.
void centreWindowOnOwner(QWidget* window);

// The window a prompt belongs to: the active window, else the program's window activated
// last while it is shown; nullptr when neither is.
QWidget* promptOwner();

// From now on every top-level window of the program (not menus or tool tips) is fitted
// when it is shown, before it appears; a modal dialog whose code did not place it is
// centred on its owner. Installing twice changes nothing.
void installWindowPlacement();

// Marks a window that places itself when shown (centreWindowOnOwner from its showEvent):
// the placement on showing leaves it alone, and keeps only its frame inside the screen.
void setPlacesItself(QWidget* window);

}  // namespace ui

#pragma once

#include <Qt>

class QKeyEvent;

namespace ui {

// Keyboard and mouse values as the program's event handlers take them.

// The Windows virtual-key code of a key (65 for A, 13 for Enter, 46 for Delete, 96 to
// 105 for the keypad digits, 187 and 189 for the main plus and minus keys, ...); 0 for a
// key without one.
int vbKeyCode(const QKeyEvent& event);

// The shift state: 1 Shift, 2 Ctrl, 4 Alt, added up.
int vbShiftState(Qt::KeyboardModifiers modifiers);

// Mouse buttons: 1 left, 2 right, 4 middle, added up for several.
int vbMouseButtons(Qt::MouseButtons buttons);

}  // namespace ui

/*
 * Translates Qt key, modifier and mouse-button values into the numbers the program's handlers
 * take. vbKeyCode first tries the keypad table when the event carries the keypad modifier, then
 * letters, digits and function keys by offset, then a fixed switch. The other two functions build
 * bit masks.
 */
#include "platform/ui/grid_input.h"

#include <QKeyEvent>

namespace ui {

namespace {

// Windows virtual-key codes that the translation returns; only those the switches below need are
// named.
constexpr int kVkBack = 8;
constexpr int kVkTab = 9;
constexpr int kVkReturn = 13;
constexpr int kVkShift = 16;
constexpr int kVkControl = 17;
constexpr int kVkMenu = 18;
constexpr int kVkPause = 19;
constexpr int kVkCapital = 20;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkPrior = 33;
constexpr int kVkNext = 34;
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
constexpr int kVkInsert = 45;
constexpr int kVkDelete = 46;
constexpr int kVkNumpad0 = 96;
constexpr int kVkMultiply = 106;
constexpr int kVkAdd = 107;
constexpr int kVkSubtract = 109;
constexpr int kVkDecimal = 110;
constexpr int kVkDivide = 111;
constexpr int kVkF1 = 112;
constexpr int kVkOemPlus = 187;
constexpr int kVkOemComma = 188;
constexpr int kVkOemMinus = 189;
constexpr int kVkOemPeriod = 190;

// A keypad digit maps to 96 plus its value, so Qt::Key_7 gives 103; -1 means the key has no keypad
// code, and the caller goes on with the main keys.
int keypadCode(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return kVkNumpad0 + (key - Qt::Key_0);
    }
    switch (key) {
        case Qt::Key_Asterisk:
            return kVkMultiply;
        case Qt::Key_Plus:
            return kVkAdd;
        case Qt::Key_Minus:
            return kVkSubtract;
        case Qt::Key_Period:
        // The keypad point and the keypad comma both give the decimal key.
        case Qt::Key_Comma:
            return kVkDecimal;
        case Qt::Key_Slash:
            return kVkDivide;
        case Qt::Key_Enter:
            return kVkReturn;
        default:
            return -1;
    }
}

}  // namespace

int vbKeyCode(const QKeyEvent& event) {
    const int key = event.key();
    // Checked first so that keypad digits and operators do not take the codes of the main keys; a
    // keypad Enter gives 13 either way.
    if (event.modifiers() & Qt::KeypadModifier) {
        const int code = keypadCode(key);
        if (code >= 0) {
            return code;
        }
    }
    // Letters give their upper-case ASCII codes, 65 to 90, with or without Shift.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        return 'A' + (key - Qt::Key_A);
    }
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        return '0' + (key - Qt::Key_0);
    }
    // F1 is 112, so F12 gives 123 and F24 gives 135.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) {
        return kVkF1 + (key - Qt::Key_F1);
    }
    switch (key) {
        case Qt::Key_Backspace:
            return kVkBack;
        case Qt::Key_Tab:
        // Shift+Tab arrives as Backtab but is still the Tab key; the Shift shows only in the shift
        // state.
        case Qt::Key_Backtab:
            return kVkTab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return kVkReturn;
        case Qt::Key_Shift:
            return kVkShift;
        case Qt::Key_Control:
            return kVkControl;
        case Qt::Key_Alt:
            return kVkMenu;
        case Qt::Key_Pause:
            return kVkPause;
        case Qt::Key_CapsLock:
            return kVkCapital;
        case Qt::Key_Escape:
            return kVkEscape;
        case Qt::Key_Space:
            return kVkSpace;
        case Qt::Key_PageUp:
            return kVkPrior;
        case Qt::Key_PageDown:
            return kVkNext;
        case Qt::Key_End:
            return kVkEnd;
        case Qt::Key_Home:
            return kVkHome;
        case Qt::Key_Left:
            return kVkLeft;
        case Qt::Key_Up:
            return kVkUp;
        case Qt::Key_Right:
            return kVkRight;
        case Qt::Key_Down:
            return kVkDown;
        case Qt::Key_Insert:
            return kVkInsert;
        case Qt::Key_Delete:
            return kVkDelete;
        // Both characters of one key give that key's single code.
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            return kVkOemPlus;
        case Qt::Key_Minus:
        case Qt::Key_Underscore:
            return kVkOemMinus;
        case Qt::Key_Comma:
            return kVkOemComma;
        case Qt::Key_Period:
            return kVkOemPeriod;
        default:
            return 0;
    }
}

// Ctrl+Shift gives 3; Meta and the keypad flag add nothing.
int vbShiftState(Qt::KeyboardModifiers modifiers) {
    int shift = 0;
    if (modifiers & Qt::ShiftModifier) {
        shift |= 1;
    }
    if (modifiers & Qt::ControlModifier) {
        shift |= 2;
    }
    if (modifiers & Qt::AltModifier) {
        shift |= 4;
    }
    return shift;
}

// The same scheme for buttons; any other button adds no bit.
int vbMouseButtons(Qt::MouseButtons buttons) {
    int result = 0;
    if (buttons & Qt::LeftButton) {
        result |= 1;
    }
    if (buttons & Qt::RightButton) {
        result |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        result |= 4;
    }
    return result;
}

}  // namespace ui

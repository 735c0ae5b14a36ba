#pragma once

#include <initializer_list>

class QAbstractButton;
class QWidget;

namespace ui {

// A control of a row of controls placed by position, and the least width it needs besides
// its text's: a text box names the width at which it shows the widest text it holds.
struct RowControl {
    // A control that needs no more than its text's width.
    RowControl(QWidget* control) : control(control) {}
    RowControl(QWidget* control, int needs) : control(control), needs(needs) {}
    QWidget* control;
    int needs = 0;
};

// Widens each label, check box, option box and button of a row of controls placed by
// position to the width its text needs at the control's font, and each control to the
// width the row names for it, and moves the controls after it right by what it gained, so
// that no text shows cut and no control lies over the next. A button whose text fits keeps
// its size, however small ("+", "-"). When an elastic control of the row is given (a list,
// a field or a label), it gives up the width the row gained, so that the row keeps its
// right end, as far as it has width to spare: it keeps the width it needs (a label its
// text's), and the row then reaches further right by the rest. A row already wide enough
// stays as it is.
void fitTextRow(std::initializer_list<RowControl> row, QWidget* elastic = nullptr);

// Breaks the text of a check box or option box that does not fit its width onto a second
// line, at the last space where the first line fits, and makes the control tall enough
// for both lines. A text that fits stays on one line.
void wrapButtonText(QAbstractButton* button);

}  // namespace ui

#pragma once

#include <QStringList>

class QLineEdit;
class QString;
class QWidget;

namespace ui {
class GridModel;
}

// The texts a window shows cut: each shown label, button, check box and option box whose
// text needs more width than the control has (a box that shows its caption cut with an
// ellipsis: whose shown text needs more), each text box that shows less of its text's ink
// than the text has when drawn whole or lets it touch its sides, each label and box lower
// than a line of its font or whose text's ink (the dots and accents of capitals) reaches
// out of its height, each label lower than the lines its text is broken into, and each
// that reaches out of the area its parent shows. One entry per control: its object name
// and its text.
QStringList CutTexts(const QWidget* window);

// Where a text box shows its text cut, what it shows of it; empty when it shows it whole.
// The box is drawn as it is shown (scrolled to its cursor when its text does not fit), once
// as it is and once with its text in the colours behind it: where the two differ lies the
// ink of its text. The ink inside the part of the box that shows its text (the contents
// rectangle its style gives it, less its text margins) is held against the ink of the same
// text drawn whole in the box's font: the box shows its text whole when its ink there is
// as wide as the whole text's and touches neither side of that part.
QString CutBoxText(const QLineEdit* box);

// The cut texts of the window with each of its tabs shown in turn (the first tab shown
// again at the end), one entry per control.
QStringList CutTextsOnEveryTab(QWidget* window);

// The cells of a grid's fixed columns (the lists' dates and times) whose text needs more
// width than its column shows. One entry per cell: its row, column and text.
QStringList CutCells(const ui::GridModel& grid);

#pragma once

#include <QStringList>

class QWidget;

// The texts a window shows cut: each shown label, button, check box and option box
// whose text needs more width than the control has, each label and box lower than a
// line of its font (the accents of capitals cut), and each that reaches out of the area
// its parent shows. One entry per control: its object name and its text.
QStringList CutTexts(const QWidget* window);

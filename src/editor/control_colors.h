#pragma once

#include <QtGlobal>

class QWidget;

// The back and text colours of a window's controls as the program sets them, in the
// values of the colour tables (&HBBGGRR, or a system colour). A control remembers the
// value it was given, so that code and tests read back exactly what was set.
namespace editor {

// The back colour given last; the window's back colour (the system's button face) when
// none was given.
qint32 backColor(const QWidget* control);
void setBackColor(QWidget* control, qint32 color);

// The text colour given last; the system's window text when none was given.
qint32 foreColor(const QWidget* control);
void setForeColor(QWidget* control, qint32 color);

}  // namespace editor

#pragma once

#include <QString>

class QStatusBar;

namespace output {

// Shows `text` in the status bar and keeps it there until the user's next action: a key, a
// click or a turn of the wheel (not those that answer a box of the program). A refresh that
// clears the line meanwhile (the refresh timer's) shows the text again; a message written
// meanwhile (a refresh's warning) takes the line while it stands, and the text comes back
// when it is cleared. A second call replaces the text kept.
void ShowStatusUntilNextAction(QStatusBar* bar, const QString& text);

}  // namespace output

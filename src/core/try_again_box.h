#pragma once

#include <QString>

namespace core {

// Asks whether to try again what could not be done, or to end the program: an error box
// reading `text`, titled `title` (else the program title), with the buttons Try again
// (text 3900, the default) and Quit (text 3901). True for Try again.
bool AskTryAgainOrQuit(const QString& text, const QString& title = QString());

}  // namespace core

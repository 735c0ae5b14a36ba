#pragma once

#include <QString>

namespace ui {

// Gives Qt's own texts (the buttons of message boxes and file dialogs: "Cancel", "Yes")
// in the interface language, a language code such as "de", "es" or "en"; replaces the
// language installed before. Without Qt's translations for it, Qt's English texts stay.
void installQtTranslations(const QString& language);

}  // namespace ui

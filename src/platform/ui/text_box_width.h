#pragma once

class QLineEdit;
class QString;

namespace ui {

// The width at which the text box shows `text` whole, from its start, inside its frame
// and margins and beside the cursor; a narrower box scrolls the text and shows it cut.
int textBoxWidthFor(const QLineEdit* box, const QString& text);

}  // namespace ui

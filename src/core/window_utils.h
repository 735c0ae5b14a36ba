#pragma once

#include <QtCore/qnamespace.h>
#include <QtGlobal>

class QComboBox;
class QLineEdit;
class QListWidget;
class QWidget;

// Window and control procedures used by many windows. Positions and sizes that the
// program stores are in twips: 1440 per inch at the screen's logical resolution.
namespace core {

// Shows window without making it modal and brings it to the front; a minimised window
// is maximised.
void ShowFormRestored(QWidget* window);

// Puts window into the always-on-top layer or takes it out, keeping its place and size.
void SetWindowTopMost(QWidget* window, bool onTop);

// With onlyDigits, the box accepts only the digits 0 to 9; without, any text again.
// Controls other than text boxes are left as they are.
void SetNumericInput(QWidget* control, bool onlyDigits);

// The screen position of the control's top-left corner in twips.
void GetControlScreenPos(const QWidget* control, qint32& x, qint32& y);

// Selects the whole text of the box.
void SelectAllText(QLineEdit* box);

// The role under which list entries keep their item data.
inline constexpr int kItemDataRole = Qt::UserRole;

// Selects the first entry whose item data equals data; when none does and the list is
// not empty, the entry at defaultIndex. An empty list stays without selection.
void SelectListItemByData(QComboBox* list, qint64 data, int defaultIndex);
void SelectListItemByData(QListWidget* list, qint64 data, int defaultIndex);

// Empties every text box of the window (their change handlers run); the edit fields
// inside combo boxes, spin boxes and date fields are left alone.
void ClearTextBoxes(QWidget* window);

// Twips per pixel of the screen the widget is on (of the primary screen without one).
double TwipsPerPixelX(const QWidget* widget = nullptr);
double TwipsPerPixelY(const QWidget* widget = nullptr);

}  // namespace core

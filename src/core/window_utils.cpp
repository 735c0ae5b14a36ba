/*
 * Helpers for Qt widgets: showing and raising windows, switching stay-on-top, a digits-only
 * validator for line edits, selecting combo box or list entries by their item data, clearing text
 * boxes, and converting pixels to twips at the screen's logical DPI. Both list selectors share one
 * search that reaches the entries through callbacks. GetControlScreenPos builds on the twips
 * factors.
 */
#include "core/window_utils.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>
#include <functional>

namespace core {

namespace {

constexpr double kTwipsPerInch = 1440.0;
// The object name marks a validator made by SetNumericInput, so that it removes only its own.
const char* const kNumericValidatorName = "numericInput";

// A null widget, or one without a screen, falls back to the primary screen.
const QScreen* screenOf(const QWidget* widget) {
    if (widget && widget->screen()) {
        return widget->screen();
    }
    return QGuiApplication::primaryScreen();
}

// A line edit that is part of another control rather than a text box of its own.
bool isPartOfOtherControl(const QLineEdit* edit) {
    const QObject* parent = edit->parent();
    // Combo boxes and spin boxes hold a line edit of their own; ClearTextBoxes skips it, so an
    // editable combo's text or a spin box's value is not emptied.
    return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent);
}

void selectByData(int count, qint64 data, int defaultIndex,
                  const std::function<qint64(int)>& dataAt,
                  const std::function<void(int)>& select) {
    // The first entry with the data wins when several share it. With no match and a default out of
    // range, the selection stays as it was.
    for (int i = 0; i < count; ++i) {
        if (dataAt(i) == data) {
            select(i);
            return;
        }
    }
    if (defaultIndex >= 0 && defaultIndex < count) {
        select(defaultIndex);
    }
}

}  // namespace

void ShowFormRestored(QWidget* window) {
    if (!window) {
        return;
    }
    // A minimized window comes back maximized, not at its former size.
    if (window->isMinimized()) {
        window->showMaximized();
    } else {
        window->show();
    }
    window->raise();
    window->activateWindow();
}

void SetWindowTopMost(QWidget* window, bool onTop) {
    // Nothing happens when the flag is already as asked, so a shown window is not hidden and shown
    // again for nothing.
    if (!window || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) {
        return;
    }
    const bool visible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);  // hides a shown window
    // The saved visibility and geometry are restored because changing the flag hides the window.
    if (visible) {
        window->setGeometry(geometry);
        window->show();
    }
}

void SetNumericInput(QWidget* control, bool onlyDigits) {
    auto* box = qobject_cast<QLineEdit*>(control);
    if (!box) {
        return;
    }
    const QValidator* current = box->validator();
    const bool isOurs = current && current->objectName() == QLatin1String(kNumericValidatorName);
    // A foreign validator is replaced when digits are asked for, but kept when they are turned
    // off.
    if (onlyDigits && !isOurs) {
        auto* validator =
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box);
        validator->setObjectName(QLatin1String(kNumericValidatorName));
        box->setValidator(validator);
    } else if (!onlyDigits && isOurs) {
        box->setValidator(nullptr);
        // The validator is deleted only after the box no longer points to it.
        delete current;
    }
    box->update();
}

void GetControlScreenPos(const QWidget* control, qint32& x, qint32& y) {
    const QPoint topLeft = control->mapToGlobal(QPoint(0, 0));
    // Example: at 96 logical dots per inch the factor is 15, so pixel 100 gives 1500 twips.
    x = qRound(topLeft.x() * TwipsPerPixelX(control));
    y = qRound(topLeft.y() * TwipsPerPixelY(control));
}

void SelectAllText(QLineEdit* box) {
    if (box) {
        box->setSelection(0, static_cast<int>(box->text().size()));
    }
}

void SelectListItemByData(QComboBox* list, qint64 data, int defaultIndex) {
    if (!list) {
        return;
    }
    selectByData(
        list->count(), data, defaultIndex,
        [list](int i) { return list->itemData(i, kItemDataRole).toLongLong(); },
        [list](int i) { list->setCurrentIndex(i); });
}

void SelectListItemByData(QListWidget* list, qint64 data, int defaultIndex) {
    if (!list) {
        return;
    }
    selectByData(
        list->count(), data, defaultIndex,
        [list](int i) { return list->item(i)->data(kItemDataRole).toLongLong(); },
        [list](int i) { list->setCurrentRow(i); });
}

void ClearTextBoxes(QWidget* window) {
    if (!window) {
        return;
    }
    for (QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        if (!isPartOfOtherControl(edit)) {
            edit->clear();
        }
    }
    for (QTextEdit* edit : window->findChildren<QTextEdit*>()) {
        edit->clear();
    }
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>()) {
        edit->clear();
    }
}

double TwipsPerPixelX(const QWidget* widget) {
    // 1440 twips per inch divided by the logical DPI; 96 DPI gives 15.
    return kTwipsPerInch / screenOf(widget)->logicalDotsPerInchX();
}

double TwipsPerPixelY(const QWidget* widget) {
    return kTwipsPerInch / screenOf(widget)->logicalDotsPerInchY();
}

}  // namespace core

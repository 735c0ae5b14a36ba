#include "platform/ui/text_row.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace ui {

namespace {

// What the control's text needs beyond the width it has, 0 for a control that shows no
// text of its own.
int missingWidth(const QWidget* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const bool showsText = (label != nullptr && !label->text().isEmpty() && !label->wordWrap()) ||
                           (button != nullptr && !button->text().isEmpty());
    return showsText ? std::max(0, control->sizeHint().width() - control->width()) : 0;
}

}  // namespace

void fitTextRow(std::initializer_list<QWidget*> row, QWidget* elastic) {
    int gained = 0;
    for (const QWidget* control : row) {
        gained += missingWidth(control);
    }
    if (gained == 0)
        return;
    int shift = 0;
    for (QWidget* control : row) {
        const int missing = missingWidth(control);
        control->setGeometry(control->x() + shift, control->y(), control->width() + missing,
                             control->height());
        shift += missing;
        if (control == elastic) {
            control->resize(control->width() - gained, control->height());
            shift -= gained;
        }
    }
}

void wrapButtonText(QAbstractButton* button) {
    const QString text = button->text();
    if (button->sizeHint().width() <= button->width())
        return;
    for (qsizetype space = text.lastIndexOf(QLatin1Char(' ')); space > 0;
         space = text.lastIndexOf(QLatin1Char(' '), space - 1)) {
        button->setText(text.left(space) + QLatin1Char('\n') + text.mid(space + 1));
        if (button->sizeHint().width() <= button->width())
            break;
    }
    button->resize(button->width(), std::max(button->height(), button->sizeHint().height()));
}

}  // namespace ui

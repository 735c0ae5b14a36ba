#include "platform/ui/text_row.h"

#include <algorithm>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

namespace ui {

namespace {

// The width a push button needs for its text: the button's size for its text as the style
// gives it, without the least width the style gives any worded button (80 pixels), so
// that a "+" or "-" does not take the room of a word.
int pushButtonWidthFor(const QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    if (button->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    // The option carries no text, so the style adds no least width; the text's size goes
    // in as the contents.
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return button->style()->sizeFromContents(QStyle::CT_PushButton, &option, text, button).width();
}

// The width the control's text needs, 0 for a control that shows no text of its own.
int textWidthFor(const QWidget* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const bool showsText = (label != nullptr && !label->text().isEmpty() && !label->wordWrap()) ||
                           (button != nullptr && !button->text().isEmpty());
    if (!showsText)
        return 0;
    const auto* push = qobject_cast<const QPushButton*>(control);
    return push != nullptr ? pushButtonWidthFor(push) : control->sizeHint().width();
}

// The width the control of a row needs: its text's, and at least what the row names.
int neededWidth(const RowControl& item) {
    return std::max(item.needs, textWidthFor(item.control));
}

// What the control of a row needs beyond the width it has.
int missingWidth(const RowControl& item) {
    return std::max(0, neededWidth(item) - item.control->width());
}

}  // namespace

void fitTextRow(std::initializer_list<RowControl> row, QWidget* elastic) {
    int gained = 0;
    for (const RowControl& item : row) {
        gained += missingWidth(item);
    }
    if (gained == 0)
        return;
    // How far the control moves right: what the controls before it gained.
    int shift = 0;
    for (const RowControl& item : row) {
        QWidget* control = item.control;
        const int missing = missingWidth(item);
        int width = control->width() + missing;
        int grown = missing;
        if (control == elastic) {
            // It keeps the width it needs; the controls after it move right by what it
            // cannot give.
            const int given = std::min(gained, std::max(0, width - neededWidth(item)));
            width -= given;
            grown -= given;
        }
        control->setGeometry(control->x() + shift, control->y(), width, control->height());
        shift += grown;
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

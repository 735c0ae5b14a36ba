#include "cut_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <cmath>

#include "platform/ui/elided_check_box.h"
#include "platform/ui/grid_model.h"

namespace {

// The width the control's text needs, 0 for a control whose text may take several lines
// or that shows no text.
int neededWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            label->text().contains(QLatin1Char('\n')) || !label->pixmap().isNull())
            return 0;
        return label->sizeHint().width();
    }
    if (const auto* elided = dynamic_cast<const ui::ElidedCheckBox*>(control)) {
        // What the box shows, cut or not, must fit it.
        QCheckBox shown(elided->shownText());
        shown.setFont(elided->font());
        return elided->text().isEmpty() ? 0 : shown.sizeHint().width();
    }
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control)) {
        return static_cast<const QAbstractButton*>(control)->text().isEmpty()
                   ? 0
                   : control->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(control)) {
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        return text.isEmpty() ? 0 : button->fontMetrics().horizontalAdvance(text) + 6;
    }
    if (const auto* box = qobject_cast<const QLineEdit*>(control)) {
        // A box shows its text from the start while it fits the room inside its frame and
        // margins (and the cursor's); a longer text is scrolled and shows cut.
        if (box->displayText().isEmpty() || qobject_cast<const QComboBox*>(box->parentWidget()))
            return 0;
        QStyleOptionFrame option;
        option.initFrom(box);
        option.rect = box->contentsRect();
        option.lineWidth =
            box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box)
                            : 0;
        const QRect room = box->style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                               .marginsRemoved(box->textMargins());
        constexpr int kInnerMargins = 2 * 2 + 1;
        return box->fontMetrics().horizontalAdvance(box->displayText()) + kInnerMargins +
               box->width() - room.width();
    }
    return 0;
}

QString textOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->displayText();
    return static_cast<const QAbstractButton*>(control)->text();
}

// True when the ink of the control's text (the dots and accents of capitals and the
// descenders included) lies inside the control's height, the text drawn on one line in
// the part of the control the style gives it, vertically as the control aligns it. Push
// buttons centre their texts in a frame of their own and are left out.
bool inkInsideHeight(const QWidget* control) {
    QRect textRect = control->rect();
    QString text;
    int alignment = Qt::AlignVCenter;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        textRect = label->contentsRect();
        text = label->text();
        alignment = static_cast<int>(label->alignment());
    } else if (qobject_cast<const QCheckBox*>(control) ||
               qobject_cast<const QRadioButton*>(control)) {
        const auto* button = static_cast<const QAbstractButton*>(control);
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        textRect = button->style()->subElementRect(qobject_cast<const QCheckBox*>(button)
                                                       ? QStyle::SE_CheckBoxContents
                                                       : QStyle::SE_RadioButtonContents,
                                                   &option, button);
        text = button->text();
    } else {
        return true;
    }
    const QFontMetrics metrics = control->fontMetrics();
    int top = textRect.top() + (textRect.height() - metrics.height()) / 2;
    if (alignment & Qt::AlignTop)
        top = textRect.top();
    else if (alignment & Qt::AlignBottom)
        top = textRect.bottom() + 1 - metrics.height();
    const int baseline = top + metrics.ascent();
    const QRect ink = metrics.boundingRect(QString(text).remove(QLatin1Char('&')));
    return baseline + ink.top() >= 0 && baseline + ink.bottom() < control->height();
}

// The height a label needs for the lines its text is broken into; 0 for a label of one
// line or without text.
int neededHeight(const QWidget* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    if (label == nullptr || label->text().isEmpty() || !label->pixmap().isNull())
        return 0;
    if (label->wordWrap())
        return label->heightForWidth(label->width());
    return label->text().contains(QLatin1Char('\n')) ? label->sizeHint().height() : 0;
}

// True when the control lies whole inside its parent's area.
bool insideParent(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    return parent == nullptr || control->isWindow() || parent->rect().contains(control->geometry());
}

}  // namespace

QStringList CutTexts(const QWidget* window) {
    QStringList cut;
    for (const QWidget* control : window->findChildren<const QWidget*>()) {
        if (!control->isVisibleTo(window) || control->window() != window)
            continue;
        if (const int height = neededHeight(control); height > control->height()) {
            cut << control->objectName() + QStringLiteral(": \"") +
                       static_cast<const QLabel*>(control)->text() +
                       QStringLiteral("\" needs a height of ") + QString::number(height) +
                       QStringLiteral(" of ") + QString::number(control->height());
            continue;
        }
        const int needed = neededWidth(control);
        if (needed == 0)
            continue;
        const bool lowText =
            qobject_cast<const QPushButton*>(control) == nullptr &&
            (control->height() < control->fontMetrics().height() || !inkInsideHeight(control));
        if (needed > control->width() || lowText || !insideParent(control)) {
            cut << control->objectName() + QStringLiteral(": \"") + textOf(control) +
                       QStringLiteral("\" needs ") + QString::number(needed) +
                       QStringLiteral(" of ") + QString::number(control->width());
        }
    }
    return cut;
}

QStringList CutTextsOnEveryTab(QWidget* window) {
    QApplication::processEvents();
    QStringList cut = CutTexts(window);
    for (QTabWidget* tab : window->findChildren<QTabWidget*>()) {
        if (!tab->isVisibleTo(window))
            continue;
        for (int i = 0; i < tab->count(); ++i) {
            if (!tab->isTabEnabled(i))
                continue;
            tab->setCurrentIndex(i);
            QApplication::processEvents();
            cut << CutTexts(window);
        }
        tab->setCurrentIndex(0);
    }
    cut.removeDuplicates();
    return cut;
}

QStringList CutCells(const ui::GridModel& grid) {
    QStringList cut;
    for (int c = 0; c < grid.fixedCols(); ++c) {
        if (grid.colWidthPx(c) == 0)
            continue;
        for (int r = 0; r < grid.rows(); ++r) {
            const int needed =
                static_cast<int>(std::ceil(grid.cellTextWidthTwips(r, c) / grid.twipsPerPixelX()));
            if (needed > grid.colWidthPx(c)) {
                cut << QStringLiteral("cell %1,%2: \"%3\" needs %4 of %5")
                           .arg(r)
                           .arg(c)
                           .arg(grid.textMatrix(r, c))
                           .arg(needed)
                           .arg(grid.colWidthPx(c));
            }
        }
    }
    return cut;
}

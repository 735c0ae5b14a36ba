/*
 * Lists the controls of a window that show their text cut, and the grid cells too narrow for their
 * text. CutTexts walks every child shown in the window. For each it tests, in order, the height a
 * label's lines need, then a text box's drawn ink through CutBoxText, or another control's needed
 * width, the height of its ink, and its place in its parent; each control gives one entry.
 * CutBoxText renders the box twice, once with its text coloured as the background, and compares
 * the ink columns with those of the same text painted whole. CutTextsOnEveryTab repeats CutTexts
 * with each enabled tab shown, and CutCells converts the grid's twips to pixels per cell.
 */
#include "cut_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "platform/ui/elided_check_box.h"
#include "platform/ui/grid_model.h"

namespace {

// The width the control's text needs, 0 for a control whose text may take several lines
// or that shows no text.
int neededWidth(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        // Word-wrapped, rich-text, multi-line and pixmap labels give 0 here; neededHeight judges
        // the wrapped and multi-line ones.
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText ||
            label->text().contains(QLatin1Char('\n')) || !label->pixmap().isNull())
            return 0;
        return label->sizeHint().width();
    }
    // A throwaway check box holding the shown text in the control's font lets the style add its
    // indicator and spacing to the width. A box whose full text is empty gives 0 even when its
    // shown text is not.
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
        // The '&' mnemonic markers are not drawn, so they are stripped before measuring. Only the
        // text's advance plus 6 counts, not the button's size hint.
        const QString text = QString(button->text()).remove(QLatin1Char('&'));
        return text.isEmpty() ? 0 : button->fontMetrics().horizontalAdvance(text) + 6;
    }
    return 0;
}

// Whether two colours differ by more than a trace of antialiasing.
bool differ(QRgb a, QRgb b) {
    // Each channel is compared on its own and alpha is ignored: red 200 against 240 differs by 40
    // and is not ink, but 200 against 250 is.
    constexpr int kTrace = 48;
    return std::abs(qRed(a) - qRed(b)) > kTrace || std::abs(qGreen(a) - qGreen(b)) > kTrace ||
           std::abs(qBlue(a) - qBlue(b)) > kTrace;
}

// The width from the first column of `ink` that holds ink to the last; 0 without ink.
int inkWidth(const std::vector<bool>& ink) {
    const auto first = std::find(ink.begin(), ink.end(), true);
    if (first == ink.end())
        return 0;
    const auto last = std::find(ink.rbegin(), ink.rend(), true);
    // Example: for {F,T,F,T,F} first is index 1 and the reverse find stops at index 3, whose
    // base() is index 4, so the width is 3.
    return static_cast<int>(std::distance(first, last.base()));
}

// The box drawn as it shows itself, with `palette`.
QImage drawn(QLineEdit* box, const QPalette& palette) {
    const QPalette own = box->palette();
    // The attribute tells whether the palette was set on the box itself. Only then is it restored;
    // otherwise the default palette is set back. Rendering with only DrawWindowBackground leaves
    // child widgets out of the image.
    const bool ownPalette = box->testAttribute(Qt::WA_SetPalette);
    box->setPalette(palette);
    QImage image(box->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    box->render(&image, {}, {}, QWidget::DrawWindowBackground);
    box->setPalette(ownPalette ? own : QPalette());
    return image;
}

// True for a text box that shows a text (a combo box's box shows the combo box's).
bool showsOwnText(const QLineEdit* box) {
    // A combo box's editor is skipped, because the combo box's own text is what it shows.
    return !box->displayText().isEmpty() &&
           qobject_cast<const QComboBox*>(box->parentWidget()) == nullptr;
}

QString textOf(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    if (const auto* box = qobject_cast<const QLineEdit*>(control))
        return box->displayText();
    // Apart from labels and text boxes, only the buttons neededWidth measures reach here, so the
    // cast holds for them.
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
        // The style's contents rectangle for a check or radio button is the part beside the
        // indicator where its text is drawn.
        textRect = button->style()->subElementRect(qobject_cast<const QCheckBox*>(button)
                                                       ? QStyle::SE_CheckBoxContents
                                                       : QStyle::SE_RadioButtonContents,
                                                   &option, button);
        text = button->text();
    } else {
        return true;
    }
    const QFontMetrics metrics = control->fontMetrics();
    // Centred by default. Example: a text rectangle at top 0 and 20 high with a font 16 high gives
    // top 2.
    int top = textRect.top() + (textRect.height() - metrics.height()) / 2;
    if (alignment & Qt::AlignTop)
        top = textRect.top();
    else if (alignment & Qt::AlignBottom)
        top = textRect.bottom() + 1 - metrics.height();
    const int baseline = top + metrics.ascent();
    // The bounding rectangle lies relative to the baseline, with a negative top for ascenders and
    // accents. With top 2, ascent 13 and ink top -12, the ink starts at row 3, inside the control.
    const QRect ink = metrics.boundingRect(QString(text).remove(QLatin1Char('&')));
    return baseline + ink.top() >= 0 && baseline + ink.bottom() < control->height();
}

// The height a label needs for the lines its text is broken into; 0 for a label of one
// line or without text.
int neededHeight(const QWidget* control) {
    const auto* label = qobject_cast<const QLabel*>(control);
    if (label == nullptr || label->text().isEmpty() || !label->pixmap().isNull())
        return 0;
    // A wrapped label needs the height it would take at its current width.
    if (label->wordWrap())
        return label->heightForWidth(label->width());
    return label->text().contains(QLatin1Char('\n')) ? label->sizeHint().height() : 0;
}

// True when the control lies whole inside its parent's area.
bool insideParent(const QWidget* control) {
    const QWidget* parent = control->parentWidget();
    // Windows and parentless controls pass. Otherwise the control's geometry, in the parent's
    // coordinates, must lie within the parent's rectangle.
    return parent == nullptr || control->isWindow() || parent->rect().contains(control->geometry());
}

}  // namespace

QString CutBoxText(const QLineEdit* shownBox) {
    // The const is cast away because drawn() swaps the palette for a moment and renders; the
    // palette is put back.
    auto* box = const_cast<QLineEdit*>(shownBox);
    const QString shown = box->displayText();
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    // The room is the style's contents rectangle less the text margins, clipped to the box,
    // matching where the line edit paints text.
    const QRect room = box->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, box)
                           .marginsRemoved(box->textMargins())
                           .intersected(box->rect());
    if (room.isEmpty())
        return QStringLiteral("has no room for its text");
    const QPalette palette = box->palette();
    QPalette hidden = palette;
    // Text and selected text take the colours behind them, so that in the second render the text
    // vanishes whether it is selected or not.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        hidden.setColor(group, QPalette::Text, palette.color(group, QPalette::Base));
        hidden.setColor(group, QPalette::HighlightedText,
                        palette.color(group, QPalette::Highlight));
    }
    const QImage withText = drawn(box, palette);
    const QImage withoutText = drawn(box, hidden);
    std::vector<bool> ink(static_cast<size_t>(room.width()), false);
    // A column of the room counts as ink if any of its pixels differs between the two renders.
    for (int x = room.left(); x <= room.right(); ++x)
        for (int y = room.top(); y <= room.bottom(); ++y)
            if (differ(withText.pixel(x, y), withoutText.pixel(x, y)))
                ink[static_cast<size_t>(x - room.left())] = true;

    const QFontMetrics metrics(box->font());
    // A margin of one line height on every side keeps ink that overhangs the advance, such as
    // italics, inside the image.
    const int margin = metrics.height();
    QImage whole(metrics.horizontalAdvance(shown) + 2 * margin, metrics.height() + 2 * margin,
                 QImage::Format_ARGB32);
    // The text is painted in the colour group the box itself is drawn with.
    const QPalette::ColorGroup group = !box->isEnabled()       ? QPalette::Disabled
                                       : box->isActiveWindow() ? QPalette::Active
                                                               : QPalette::Inactive;
    const QColor background = palette.color(group, QPalette::Base);
    whole.fill(background);
    {
        QPainter painter(&whole);
        painter.setFont(box->font());
        painter.setPen(palette.color(group, QPalette::Text));
        painter.drawText(margin, margin + metrics.ascent(), shown);
    }
    std::vector<bool> wholeInk(static_cast<size_t>(whole.width()), false);
    for (int x = 0; x < whole.width(); ++x)
        for (int y = 0; y < whole.height(); ++y)
            if (differ(whole.pixel(x, y), background.rgb()))
                wholeInk[static_cast<size_t>(x)] = true;

    const int needed = inkWidth(wholeInk);
    const int showing = inkWidth(ink);
    // The text is cut if less ink shows than the whole text has, or if ink touches either edge of
    // the room, as scrolled or clipped text does. Example: needed 120 and showing 80 gives an
    // entry.
    if (showing >= needed && !ink.front() && !ink.back())
        return {};
    return QStringLiteral("shows %1 of the %2 pixels of its text's ink, in %3 of its %4")
        .arg(showing)
        .arg(needed)
        .arg(room.width())
        .arg(box->width());
}

QStringList CutTexts(const QWidget* window) {
    QStringList cut;
    // findChildren searches recursively. Hidden controls and those belonging to another window,
    // such as child dialogs, are skipped.
    for (const QWidget* control : window->findChildren<const QWidget*>()) {
        if (!control->isVisibleTo(window) || control->window() != window)
            continue;
        // The height test comes first and ends the control's turn, so a label gives at most one
        // entry.
        if (const int height = neededHeight(control); height > control->height()) {
            cut << control->objectName() + QStringLiteral(": \"") +
                       static_cast<const QLabel*>(control)->text() +
                       QStringLiteral("\" needs a height of ") + QString::number(height) +
                       QStringLiteral(" of ") + QString::number(control->height());
            continue;
        }
        const auto* box = qobject_cast<const QLineEdit*>(control);
        if (box != nullptr && !showsOwnText(box))
            continue;
        const QString boxCut = box != nullptr ? CutBoxText(box) : QString();
        // Text boxes are judged by CutBoxText alone, so their needed width stays 0. Controls that
        // neededWidth does not measure are skipped.
        const int needed = box != nullptr ? 0 : neededWidth(control);
        if (box == nullptr && needed == 0)
            continue;
        // Push buttons are left out of the height tests, as inkInsideHeight explains.
        const bool lowText =
            qobject_cast<const QPushButton*>(control) == nullptr &&
            (control->height() < control->fontMetrics().height() || !inkInsideHeight(control));
        if (!boxCut.isEmpty() || needed > control->width() || lowText || !insideParent(control)) {
            cut << control->objectName() + QStringLiteral(": \"") + textOf(control) +
                       QStringLiteral("\" ") +
                       (!boxCut.isEmpty()
                            ? boxCut
                            : QStringLiteral("needs %1 of %2").arg(needed).arg(control->width()));
        }
    }
    return cut;
}

QStringList CutTextsOnEveryTab(QWidget* window) {
    // Pending events are processed so that layouts and show events are applied before anything is
    // measured.
    QApplication::processEvents();
    QStringList cut = CutTexts(window);
    for (QTabWidget* tab : window->findChildren<QTabWidget*>()) {
        if (!tab->isVisibleTo(window))
            continue;
        for (int i = 0; i < tab->count(); ++i) {
            if (!tab->isTabEnabled(i))
                continue;
            // Each switch is processed before measuring, so the newly shown tab has its real
            // geometry.
            tab->setCurrentIndex(i);
            QApplication::processEvents();
            cut << CutTexts(window);
        }
        // The tab widget is left on tab 0, whichever tab was current before and even if tab 0 is
        // disabled.
        tab->setCurrentIndex(0);
    }
    // Controls outside the tabs are reported on every pass, and the duplicates are dropped here.
    cut.removeDuplicates();
    return cut;
}

QStringList CutCells(const ui::GridModel& grid) {
    QStringList cut;
    // Only the fixed columns are checked; a column of width 0 is hidden and skipped.
    for (int c = 0; c < grid.fixedCols(); ++c) {
        if (grid.colWidthPx(c) == 0)
            continue;
        for (int r = 0; r < grid.rows(); ++r) {
            // The text's width in twips is converted to pixels. Example: 1500 twips at 15 twips
            // per pixel needs 100, which is cut in a column of 99 pixels.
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

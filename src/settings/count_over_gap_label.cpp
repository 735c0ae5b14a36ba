/*
 * Paints this label's text centred over the caption's first run of two or more blanks: countRect
 * measures the caption's text with the caption's font, maps the caption's contents into this
 * label's coordinates through their shared parent, and places the number there, and paintEvent
 * draws into that rectangle.
 */
#include "settings/count_over_gap_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

namespace settings {

CountOverGapLabel::CountOverGapLabel(QLabel* caption, QWidget* parent)
    : QLabel(parent), caption_(caption) {
    caption_->setWordWrap(false);
}

QRect CountOverGapLabel::countRect() const {
    static const QRegularExpression blanks(QStringLiteral(" {2,}"));
    const QString captionText = caption_->text();
    const QFontMetrics captionMetrics(caption_->font());
    const QRegularExpressionMatch gap = blanks.match(captionText);
    // With no run of blanks the gap begins at the text's end with width 0, so the number straddles
    // that end.
    int gapLeft = captionMetrics.horizontalAdvance(captionText);
    int gapWidth = 0;
    if (gap.hasMatch()) {
        gapLeft = captionMetrics.horizontalAdvance(captionText.left(gap.capturedStart()));
        gapWidth = captionMetrics.horizontalAdvance(gap.captured());
    }
    // The caption's text starts at the left of its contents and is centred in their height.
    const QRect captionContents = caption_->contentsRect().translated(
        caption_->mapTo(parentWidget(), QPoint()) - mapTo(parentWidget(), QPoint()));
    const int width = fontMetrics().horizontalAdvance(text());
    // E.g. gapLeft 120, gapWidth 60, number width 20: left is 120 + 20 = 140, centring it on 150,
    // the gap's middle.
    return QRect(captionContents.left() + gapLeft + (gapWidth - width) / 2, captionContents.top(),
                 width, captionContents.height());
}

void CountOverGapLabel::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    style()->drawItemText(&painter, countRect(), Qt::AlignCenter, palette(), isEnabled(), text(),
                          foregroundRole());
}

}  // namespace settings

#include "platform/ui/text_box_width.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace ui {

int textBoxWidthFor(const QLineEdit* box, const QString& text) {
    // The box keeps two pixels on each side of its text and one for the cursor.
    constexpr int kInnerMargins = 2 * 2 + 1;
    const QMargins margins = box->textMargins() + box->contentsMargins();
    const QSize contents(box->fontMetrics().horizontalAdvance(text) + kInnerMargins +
                             margins.left() + margins.right(),
                         box->fontMetrics().height());
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth =
        box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    return box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, box).width();
}

}  // namespace ui

#pragma once

#include <QLabel>

class QStatusBar;

namespace ui {

// A text of a status bar shown whole: broken into as many lines as it needs at the width the
// bar gives it, and as high as those lines, so that the bar grows for it. Its width is its
// share of the bar (the stretch it was added with), whatever its text says.
class StatusText : public QLabel {
  public:
    explicit StatusText(QWidget* parent = nullptr);

    // One line while it shows nothing; otherwise the lines of its text at its width.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Its height follows its width through its size hint, which the bar reads: a bar asks
    // its items for no height for a width.
    bool hasHeightForWidth() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Shows the bar's message (showMessage) in a text of its own, first among the bar's permanent
// widgets with `stretch`, instead of on the one line the bar paints it on: a message longer
// than that line is broken onto more. Hidden while the bar has no message. The bar keeps the
// message (currentMessage, clearMessage) as before.
StatusText* showMessagesWhole(QStatusBar* bar, int stretch);

}  // namespace ui

#pragma once

#include <QCheckBox>

namespace ui {

// A check box of a fixed width in a column of boxes: a caption wider than the box is shown
// cut at its end with an ellipsis, and pointing at the box shows the whole caption as its
// tool tip. The caption itself (text()) stays whole for everything that reads it.
class ElidedCheckBox : public QCheckBox {
  public:
    using QCheckBox::QCheckBox;

    // The caption as the box shows it at its present width.
    QString shownText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
};

}  // namespace ui

#pragma once

#include <QLabel>
#include <QRect>

// A number shown over the run of blanks in its caption ("There are              past
// appointments in the database."): the label lies where the caption lies, and paints the
// number centred on the blanks, wherever the caption's font and language put them. The
// caption keeps to one line, so that its blanks stay together.
namespace settings {

class CountOverGapLabel : public QLabel {
  public:
    CountOverGapLabel(QLabel* caption, QWidget* parent);

    // Where the number is painted, in this label's coordinates: centred on the caption's
    // first run of two or more blanks (after the caption's text when it has none).
    QRect countRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLabel* caption_;
};

}  // namespace settings

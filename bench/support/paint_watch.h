#pragma once

#include <QObject>

class QWidget;

// The moment a widget's new content is on the screen, as a user sees it: a watch made before
// what changes the widget (a click) notes the widget's paint events, and wait() runs the
// event loop until the widget has been painted and the loop has nothing left to do, so that
// the painted window has reached its backing store.
namespace bench {

class PaintWatch : public QObject {
  public:
    explicit PaintWatch(QWidget* widget);
    ~PaintWatch() override;
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    // Runs the event loop until the widget has had a paint event since the watch was made or
    // since the last wait and the loop is about to wait for more events. Throws when that has
    // not come within `timeoutMs`.
    void wait(int timeoutMs = 120000);

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* widget_;
    bool painted_ = false;
};

}  // namespace bench

#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

// Delivers the mouse wheel of a window to one handler of the window, wherever the mouse
// is over the window (its own area or any of its controls). The handler receives the
// key flags (1 left, 2 right, 16 middle button, 4 Shift, 8 Ctrl), the rotation (positive
// when the wheel turns away from the user) and the position in the window; the wheel
// turn is consumed, so that no control scrolls by it a second time.
namespace calendar {

class WheelHook : public QObject {
    Q_OBJECT
  public:
    using Handler = std::function<void(int MouseKeys, int Rotation, int Xpos, int Ypos)>;

    WheelHook(QWidget* window, Handler handler);
    ~WheelHook() override;

    // Installing twice or removing twice changes nothing.
    void install();
    void remove();
    bool installed() const { return installed_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> window_;
    Handler handler_;
    bool installed_ = false;
};

}  // namespace calendar

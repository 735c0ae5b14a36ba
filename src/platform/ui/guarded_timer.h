#pragma once

#include <QString>
#include <QTimer>
#include <functional>

// A timer whose tick runs behind the error boundary and never re-enters itself.
//   Timer3.setTick([this] { Timer3_Timer(); });
//   Timer3.setInterval(20000);
//   Timer3.start();
// Start, stop, interval and single-shot are QTimer's. The tick is skipped while a tick
// of the same timer is still running (a tick that waits for a prompt or lets events
// run) and, unless switched off, while a prompt of the program is open.
namespace ui {

class GuardedTimer : public QTimer {
    Q_OBJECT
  public:
    explicit GuardedTimer(QObject* parent = nullptr);

    void setTick(std::function<void()> tick) { tick_ = std::move(tick); }

    // Ticks that must run even while a prompt is open switch this off.
    void setSkipWhilePromptOpen(bool skip) { skipWhilePromptOpen_ = skip; }
    bool skipWhilePromptOpen() const { return skipWhilePromptOpen_; }

    // A title of its own for the error box of a failing tick; empty gives "Error #".
    void setErrorTitle(const QString& title) { errorTitle_ = title; }

    bool tickRunning() const { return running_; }

    // Runs one tick now under the same rules as a timeout; gives true when it ran.
    bool fire();

  private:
    std::function<void()> tick_;
    QString errorTitle_;
    bool skipWhilePromptOpen_ = true;
    bool running_ = false;
};

}  // namespace ui

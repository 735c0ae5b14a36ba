#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// An X display of a test's own: a virtual X server on a free display number with a screen
// of the given size, and the openbox window manager on it. Both end with the object.
class WindowManagerDisplay {
  public:
    WindowManagerDisplay() = default;
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    // Starts the server and the window manager and waits until the window manager runs.
    // Gives why that failed (a program missing, a start that failed), empty when it did not.
    QString start(int width, int height);
    // The display's name, as DISPLAY takes it (":3").
    QString name() const { return name_; }

  private:
    QTemporaryDir dir_;
    QProcess server_;
    QProcess windowManager_;
    QString name_;
};

#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// An X display of a test's or a benchmark's own: a virtual X server on a free display number
// with a screen of the given size, and the openbox window manager on it. Both end with the
// object. The server keeps what its clients left on it when the last of them ends (it does
// not reset). The window manager can be killed, ended cleanly and started again, so that the
// display shows each state a user's X session can be in: one running, none, or a dead one.
class WindowManagerDisplay {
  public:
    WindowManagerDisplay() = default;
    ~WindowManagerDisplay();
    WindowManagerDisplay(const WindowManagerDisplay&) = delete;
    WindowManagerDisplay& operator=(const WindowManagerDisplay&) = delete;

    enum class Start {
        Running,  // the server takes clients and the window manager manages windows
        Missing,  // Xvfb or openbox is not installed: the test cannot run here
        Failed,   // both are installed, and one of them did not start
    };
    // Starts the server and the window manager and waits until the window manager runs.
    // `why()` tells what is missing, or what the program that did not start printed.
    Start start(int width, int height);
    QString why() const { return why_; }
    // The display's name, as DISPLAY takes it (":3").
    QString name() const { return name_; }
    // The environment of a process of this program that runs its windows on the display (on X11,
    // with a leak check that leaves out what X11's libraries keep).
    QProcessEnvironment programEnvironment();

    // Ends the window manager at once, as a crash does, and returns once the X server has
    // dropped its windows. The hints it set on the root window stay there. False, with
    // `why()`, when it does not end or its windows stay.
    bool killWindowManager();
    // Leaves the display without a window manager, as after a clean end: asks a running one
    // to end, waits until the X server has dropped its windows, and removes the hints on the
    // root window that name a window manager (_NET_SUPPORTED, _NET_SUPPORTING_WM_CHECK),
    // also those a killed one left. False, with `why()`, when it does not end, its windows
    // stay or the hints cannot be removed.
    bool endWindowManager();
    // Starts the window manager again after it ended or was killed, and waits until it
    // manages windows; true at once while it runs. False, with `why()` telling what it
    // printed, when it does not start.
    bool startWindowManager();

  private:
    Start failed(const QString& why);

    QTemporaryDir dir_;
    QProcess server_;
    QProcess windowManager_;
    QString openbox_;  // the window manager's program
    QString name_;
    QString why_;
};

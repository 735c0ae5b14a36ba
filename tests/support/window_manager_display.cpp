#include "window_manager_display.h"

#include <xcb/xcb.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

constexpr int kStartTimeoutMs = 20000;

void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// How a program ended, or that it still runs, and what it printed into `log`.
QString endAndOutput(const QProcess& process, const QString& log) {
    QString how = process.state() != QProcess::NotRunning ? QStringLiteral("still running")
                  : process.exitStatus() == QProcess::CrashExit
                      ? QStringLiteral("ended by a signal")
                      : QStringLiteral("exit code %1").arg(process.exitCode());
    if (process.error() == QProcess::FailedToStart)
        how += QStringLiteral(", ") + process.errorString();
    QFile file(log);
    const QString printed = file.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(file.readAll()).trimmed()
                                : QString();
    return how + QStringLiteral("; it printed: ") +
           (printed.isEmpty() ? QStringLiteral("nothing") : printed);
}

template <class Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// A connection of its own to the display, to read and remove what a window manager sets on
// the root window.
class RootWindow {
  public:
    explicit RootWindow(const QString& display)
        : connection_(xcb_connect(display.toLatin1().constData(), nullptr)) {}

    bool connected() const { return xcb_connection_has_error(connection_.get()) == 0; }

    // The window the root names as the window manager's check window; none when it names
    // none.
    xcb_window_t checkWindow() const {
        xcb_connection_t* c = connection_.get();
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        if (check == XCB_ATOM_NONE)
            return XCB_WINDOW_NONE;
        const Owned<xcb_get_property_reply_t> named(
            xcb_get_property_reply(c, xcb_get_property(c, 0, root(), check, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr),
            &std::free);
        if (!named || xcb_get_property_value_length(named.get()) != 4)
            return XCB_WINDOW_NONE;
        return *static_cast<xcb_window_t*>(xcb_get_property_value(named.get()));
    }

    // Waits until the server has dropped the window; false when it is still there after the
    // time a start may take.
    bool waitUntilGone(xcb_window_t window) const {
        xcb_connection_t* c = connection_.get();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < kStartTimeoutMs) {
            xcb_generic_error_t* error = nullptr;
            std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error));
            const bool gone = error != nullptr;
            std::free(error);
            if (gone)
                return true;
            QThread::msleep(5);
        }
        return false;
    }

    // Removes the properties from the root window; false when the server refused one.
    bool remove(std::initializer_list<const char*> names) const {
        xcb_connection_t* c = connection_.get();
        for (const char* name : names) {
            const xcb_atom_t property = atom(name);
            if (property == XCB_ATOM_NONE)
                return false;
            xcb_generic_error_t* error =
                xcb_request_check(c, xcb_delete_property_checked(c, root(), property));
            const bool refused = error != nullptr;
            std::free(error);
            if (refused)
                return false;
        }
        return true;
    }

  private:
    xcb_window_t root() const {
        return xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }

    xcb_atom_t atom(const char* name) const {
        xcb_connection_t* c = connection_.get();
        const Owned<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }

    std::unique_ptr<xcb_connection_t, Disconnect> connection_;
};

// Ends the window manager, killed or asked to end, and returns once the server has dropped
// the check window it named; false, with `why`, when it names none, does not end or its
// window stays.
bool stop(QProcess& windowManager, const RootWindow& root, bool kill, const QString& display,
          QString& why) {
    const xcb_window_t window = root.checkWindow();
    if (window == XCB_WINDOW_NONE) {
        why = QStringLiteral("openbox names no check window on ") + display;
        return false;
    }
    if (kill)
        windowManager.kill();
    else
        windowManager.terminate();
    if (!windowManager.waitForFinished(5000)) {
        why = QStringLiteral("openbox did not end");
        return false;
    }
    // The server drops a client's windows once it has read the end of its connection.
    if (!root.waitUntilGone(window)) {
        why = QStringLiteral("the check window of openbox stays after its end");
        return false;
    }
    return true;
}

}  // namespace

WindowManagerDisplay::~WindowManagerDisplay() {
    end(windowManager_);
    end(server_);
}

WindowManagerDisplay::Start WindowManagerDisplay::failed(const QString& why) {
    why_ = why;
    return Start::Failed;
}

WindowManagerDisplay::Start WindowManagerDisplay::start(int width, int height) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    openbox_ = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox_.isEmpty()) {
        why_ = QStringLiteral("needs Xvfb and openbox (scripts/deps installs them); missing:") +
               (xvfb.isEmpty() ? QStringLiteral(" Xvfb") : QString()) +
               (openbox_.isEmpty() ? QStringLiteral(" openbox") : QString());
        return Start::Missing;
    }
    if (!dir_.isValid())
        return failed(QStringLiteral("no temporary folder: ") + dir_.errorString());

    // The server picks a free display and names it on its output once it takes clients.
    const QString serverLog = dir_.filePath(QStringLiteral("Xvfb.log"));
    server_.setStandardErrorFile(serverLog);
    server_.start(xvfb,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QElapsedTimer waited;
    waited.start();
    while (!server_.canReadLine() && server_.state() != QProcess::NotRunning &&
           waited.elapsed() < kStartTimeoutMs)
        server_.waitForReadyRead(100);
    const QString number = QString::fromLatin1(server_.readLine()).trimmed();
    if (number.isEmpty())
        return failed(QStringLiteral("Xvfb (%1) did not start: %2")
                          .arg(xvfb, endAndOutput(server_, serverLog)));
    name_ = QLatin1Char(':') + number;
    return startWindowManager() ? Start::Running : Start::Failed;
}

bool WindowManagerDisplay::startWindowManager() {
    if (windowManager_.state() != QProcess::NotRunning)
        return true;
    // The window manager runs the start-up command once it manages windows.
    const QString ready = dir_.filePath(QStringLiteral("ready"));
    QFile::remove(ready);
    const QString managerLog = dir_.filePath(QStringLiteral("openbox.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    windowManager_.setStandardOutputFile(managerLog);
    windowManager_.start(openbox_, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                    QStringLiteral("touch ") + ready});
    QElapsedTimer waited;
    waited.start();
    // (Waiting for its end is what lets the process object notice that it ended.)
    while (!QFile::exists(ready) && windowManager_.state() != QProcess::NotRunning &&
           waited.elapsed() < kStartTimeoutMs)
        windowManager_.waitForFinished(10);
    if (QFile::exists(ready))
        return true;
    why_ = QStringLiteral("openbox (%1) did not start on %2: %3")
               .arg(openbox_, name_, endAndOutput(windowManager_, managerLog));
    return false;
}

QProcessEnvironment WindowManagerDisplay::programEnvironment() {
    // Qt on X11 talks to the session bus, whose library keeps a buffer for the life of the
    // process: a leak check (the sanitized build) leaves it out.
    const QString suppressions = dir_.filePath(QStringLiteral("leaks.supp"));
    QFile file(suppressions);
    if (file.open(QIODevice::WriteOnly))
        file.write("leak:libdbus-1.so\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       environment.value(QStringLiteral("LSAN_OPTIONS")) +
                           QStringLiteral(":suppressions=") + suppressions);
    return environment;
}

bool WindowManagerDisplay::killWindowManager() {
    const RootWindow root(name_);
    if (!root.connected()) {
        why_ = QStringLiteral("cannot connect to ") + name_;
        return false;
    }
    return stop(windowManager_, root, true, name_, why_);
}

bool WindowManagerDisplay::endWindowManager() {
    const RootWindow root(name_);
    if (!root.connected()) {
        why_ = QStringLiteral("cannot connect to ") + name_;
        return false;
    }
    if (windowManager_.state() != QProcess::NotRunning &&
        !stop(windowManager_, root, false, name_, why_))
        return false;
    if (!root.remove({"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK"})) {
        why_ = QStringLiteral("the window manager's hints stay on the root window of ") + name_;
        return false;
    }
    return true;
}

/*
 * Runs a virtual X server and the openbox window manager on it as two child processes held by the
 * object, and ends both when the object goes. start finds both programs on the path, launches the
 * server with -displayfd so that it writes the display number it picked, then launches openbox
 * with that display in DISPLAY and waits until openbox's start-up command creates a marker file in
 * the temporary folder. Each failing step records its reason in why_, so callers read why after
 * any result other than Running. name_ is set only by a successful server start, and
 * programEnvironment and killWindowManager use it, so they belong after start.
 */
#include "window_manager_display.h"

#include <xcb/xcb.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// One budget covers the server and openbox together in start, since one timer spans both waits;
// killWindowManager also uses it while it waits for the check window to vanish.
constexpr int kStartTimeoutMs = 20000;

// Asks a running process to stop with terminate. If it has not ended after five seconds, the
// process is killed and waited for up to five seconds more. A process that is not running is left
// alone.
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
    // The running check comes first because exitStatus and exitCode mean nothing while the process
    // runs. A crash reports no useful code, so it is named as a signal instead.
    QString how = process.state() != QProcess::NotRunning ? QStringLiteral("still running")
                  : process.exitStatus() == QProcess::CrashExit
                      ? QStringLiteral("ended by a signal")
                      : QStringLiteral("exit code %1").arg(process.exitCode());
    // Adds Qt's reason when the program could not be launched at all, so the message says more
    // than an exit code.
    if (process.error() == QProcess::FailedToStart)
        how += QStringLiteral(", ") + process.errorString();
    QFile file(log);
    // An absent or unreadable log reads as empty, and the report then says "nothing" instead of
    // failing.
    const QString printed = file.open(QIODevice::ReadOnly)
                                ? QString::fromLocal8Bit(file.readAll()).trimmed()
                                : QString();
    return how + QStringLiteral("; it printed: ") +
           (printed.isEmpty() ? QStringLiteral("nothing") : printed);
}

// Deleter that lets a unique_ptr close the xcb connection on every return path of
// killWindowManager.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

}  // namespace

// Ends the window manager first, then the server it is connected to.
WindowManagerDisplay::~WindowManagerDisplay() {
    end(windowManager_);
    end(server_);
}

// Records the reason for callers of why and returns Failed, so each error path stays one
// statement.
WindowManagerDisplay::Start WindowManagerDisplay::failed(const QString& why) {
    why_ = why;
    return Start::Failed;
}

WindowManagerDisplay::Start WindowManagerDisplay::start(int width, int height) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    // Missing, unlike Failed, lets a test skip where a program is not installed. The reason lists
    // each absent program, e.g. " openbox" alone when only Xvfb is found.
    if (xvfb.isEmpty() || openbox.isEmpty()) {
        why_ = QStringLiteral("needs Xvfb and openbox (scripts/deps installs them); missing:") +
               (xvfb.isEmpty() ? QStringLiteral(" Xvfb") : QString()) +
               (openbox.isEmpty() ? QStringLiteral(" openbox") : QString());
        return Start::Missing;
    }
    // Every log and marker file below lives in this folder, and QTemporaryDir may have failed to
    // create it.
    if (!dir_.isValid())
        return failed(QStringLiteral("no temporary folder: ") + dir_.errorString());

    // The server picks a free display and names it on its output once it takes clients.
    const QString serverLog = dir_.filePath(QStringLiteral("Xvfb.log"));
    // Only stderr goes to the log. Stdout stays a pipe, because -displayfd 1 makes the server
    // write its display number there.
    server_.setStandardErrorFile(serverLog);
    // For start(1024, 768) the screen argument is 1024x768x24. -nolisten tcp keeps the server to
    // local connections, and -noreset stops it resetting when its last client disconnects.
    server_.start(xvfb,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    QElapsedTimer waited;
    waited.start();
    // Polls in 100 ms steps until a whole line has arrived, the server has exited, or the budget
    // is spent. A dead server leaves no line.
    while (!server_.canReadLine() && server_.state() != QProcess::NotRunning &&
           waited.elapsed() < kStartTimeoutMs)
        server_.waitForReadyRead(100);
    // When no line came, readLine gives an empty array, so an exit and a timeout both end as an
    // empty number.
    const QString number = QString::fromLatin1(server_.readLine()).trimmed();
    if (number.isEmpty())
        return failed(QStringLiteral("Xvfb (%1) did not start: %2")
                          .arg(xvfb, endAndOutput(server_, serverLog)));
    // A printed "3" gives ":3".
    name_ = QLatin1Char(':') + number;

    // The window manager runs the start-up command once it manages windows.
    const QString ready = dir_.filePath(QStringLiteral("ready"));
    const QString managerLog = dir_.filePath(QStringLiteral("openbox.log"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    windowManager_.setProcessEnvironment(environment);
    // Stdout and stderr share the one log, which endAndOutput reads back if openbox does not
    // start.
    windowManager_.setProcessChannelMode(QProcess::MergedChannels);
    windowManager_.setStandardOutputFile(managerLog);
    // --sm-disable keeps openbox from contacting a session manager. --startup runs "touch
    // <folder>/ready", and that file appearing is the signal that openbox is ready.
    windowManager_.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                   QStringLiteral("touch ") + ready});
    // (Waiting for its end is what lets the process object notice that it ended.)
    while (!QFile::exists(ready) && windowManager_.state() != QProcess::NotRunning &&
           waited.elapsed() < kStartTimeoutMs)
        windowManager_.waitForFinished(10);
    // The file is checked again because the loop also stops when openbox exits or the shared
    // timeout runs out.
    if (!QFile::exists(ready))
        return failed(QStringLiteral("openbox (%1) did not start on %2: %3")
                          .arg(openbox, name_, endAndOutput(windowManager_, managerLog)));
    return Start::Running;
}

QProcessEnvironment WindowManagerDisplay::programEnvironment() {
    // Qt on X11 talks to the session bus, whose library keeps a buffer for the life of the
    // process: a leak check (the sanitized build) leaves it out.
    const QString suppressions = dir_.filePath(QStringLiteral("leaks.supp"));
    QFile file(suppressions);
    // If the file cannot be written, the variable still names it and the environment is returned
    // all the same.
    if (file.open(QIODevice::WriteOnly))
        file.write("leak:libdbus-1.so\n");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Forces the xcb platform plugin, so the program's windows go to this X display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), name_);
    // Appends to any options already set instead of replacing them. With none set, the value
    // starts with ":suppressions=" followed by the file's path.
    environment.insert(QStringLiteral("LSAN_OPTIONS"),
                       environment.value(QStringLiteral("LSAN_OPTIONS")) +
                           QStringLiteral(":suppressions=") + suppressions);
    return environment;
}

// Kills openbox, then confirms that the server has dropped its check window. This leaves the state
// a dead window manager leaves: hints on the root that name a window which no longer exists. On
// any failure it returns false with why_ set.
bool WindowManagerDisplay::killWindowManager() {
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(name_.toLatin1().constData(), nullptr));
    if (xcb_connection_has_error(connection.get())) {
        why_ = QStringLiteral("cannot connect to ") + name_;
        return false;
    }
    xcb_connection_t* c = connection.get();
    // Uses the root of the first screen, the only one the server was started with.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* checkName = "_NET_SUPPORTING_WM_CHECK";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> check(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(checkName)), checkName),
            nullptr),
        &std::free);
    // Asks for one 32-bit WINDOW item of the root's _NET_SUPPORTING_WM_CHECK property. A failed
    // atom lookup skips the request and leaves the pointer null.
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> named(
        check ? xcb_get_property_reply(
                    c, xcb_get_property(c, 0, root, check->atom, XCB_ATOM_WINDOW, 0, 1), nullptr)
              : nullptr,
        &std::free);
    // Anything other than exactly four bytes of value means openbox named no window.
    if (!named || xcb_get_property_value_length(named.get()) != 4) {
        why_ = QStringLiteral("openbox names no check window on ") + name_;
        return false;
    }
    const xcb_window_t window = *static_cast<xcb_window_t*>(xcb_get_property_value(named.get()));

    // kill, not terminate, so openbox gets no chance to remove its hints before it ends.
    windowManager_.kill();
    if (!windowManager_.waitForFinished(5000)) {
        why_ = QStringLiteral("openbox did not end");
        return false;
    }
    // The server drops a client's windows once it has read the end of its connection.
    QElapsedTimer waited;
    waited.start();
    // A get-geometry error means the window no longer exists. The reply, null in that case, and
    // the error are freed either way.
    while (waited.elapsed() < kStartTimeoutMs) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), &error));
        const bool gone = error != nullptr;
        std::free(error);
        if (gone)
            return true;
        QThread::msleep(5);
    }
    why_ = QStringLiteral("the check window of openbox stays after its end");
    return false;
}

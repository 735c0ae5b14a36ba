/*
 * Sends both SIGTERM and the session manager's commitDataRequest to one stored handler, run on the
 * thread of the application's event loop. The signal handler only writes a byte into a socket
 * pair. A QSocketNotifier watching the other end reads the byte and calls RunSessionEndHandler.
 * With no handler installed, a session end quits the application.
 */
#include "calendar/session_end.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>

namespace calendar {

namespace {

// A function-local static, so the handler exists before its first use from any call.
std::function<void()>& handler() {
    static std::function<void()> stored;
    return stored;
}

int signalPipe[2] = {-1, -1};
QSocketNotifier* notifier = nullptr;
QMetaObject::Connection commitConnection;

void onTerminationSignal(int) {
    const char byte = 1;
    // Nothing else is safe inside a signal handler; the notifier does the rest.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

void setUpSignalPipe() {
    // Set up only once, and only after the application object exists, since the notifier is its
    // child.
    if (notifier != nullptr || qApp == nullptr) {
        return;
    }
    // If the socket pair can't be made, no SIGTERM handler is installed and the signal keeps its
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        return;
    }
    notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte = 0;
        // Reads the byte so the notifier does not fire again for the same signal.
        [[maybe_unused]] const ssize_t got = ::read(signalPipe[1], &byte, 1);
        RunSessionEndHandler();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

void InstallSessionEndHandler(std::function<void()> onSessionEnd) {
    handler() = std::move(onSessionEnd);
    setUpSignalPipe();
    if (!commitConnection && qGuiApp != nullptr) {
        commitConnection = QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, qGuiApp,
                                            [](QSessionManager&) { RunSessionEndHandler(); });
    }
}

void RemoveSessionEndHandler() {
    handler() = nullptr;
}

void RunSessionEndHandler() {
    if (handler()) {
        // Runs a copy, so the callable stays alive even if the handler replaces or removes itself
        // while it runs.
        const std::function<void()> run = handler();
        run();
    } else {
        QCoreApplication::quit();
    }
}

}  // namespace calendar

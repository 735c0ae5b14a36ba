#include "window_manager_display.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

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

}  // namespace

WindowManagerDisplay::~WindowManagerDisplay() {
    end(windowManager_);
    end(server_);
}

QString WindowManagerDisplay::start(int width, int height) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (xvfb.isEmpty() || openbox.isEmpty())
        return QStringLiteral("needs Xvfb and openbox (scripts/deps installs them)");
    if (!dir_.isValid())
        return QStringLiteral("no temporary folder");

    // The server picks a free display and names it on its output once it takes clients.
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(xvfb,
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                   QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QElapsedTimer waited;
    waited.start();
    while (!server_.canReadLine() && server_.state() != QProcess::NotRunning &&
           waited.elapsed() < kStartTimeoutMs)
        server_.waitForReadyRead(100);
    const QString number = QString::fromLatin1(server_.readLine()).trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start: ") + server_.errorString();
    name_ = QLatin1Char(':') + number;

    // The window manager runs the start-up command once it manages windows.
    const QString ready = dir_.filePath(QStringLiteral("ready"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    windowManager_.setProcessEnvironment(environment);
    windowManager_.setStandardOutputFile(QProcess::nullDevice());
    windowManager_.setStandardErrorFile(QProcess::nullDevice());
    windowManager_.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                                   QStringLiteral("touch ") + ready});
    while (!QFile::exists(ready) && windowManager_.state() != QProcess::NotRunning &&
           waited.elapsed() < kStartTimeoutMs)
        QThread::msleep(10);
    if (!QFile::exists(ready))
        return QStringLiteral("openbox did not start on ") + name_;
    return QString();
}

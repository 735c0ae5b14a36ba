#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// Whether process `id` has ended: it is gone, or has ended and waits to be reaped. Only that
// process is looked at, so no other process of the machine can hold the look up.
inline bool processEnded(qint64 id) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(id));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || line.mid(nameEnd + 2, 1) == "Z";
}

// A stand-in for the desktop's opener, xdg-open, alone on PATH while it lives: it notes
// the argument it was given in a file and ends with the exit status given (3 is xdg-open's
// "no method available", 0 success). Without an exit status no opener is on PATH at all.
// With `waits`, it ends only once release() is called, the stand-in is gone or the test's
// process has ended, as an opener that waits for the program it started; it then sleeps
// between its looks, so it takes no processor while it waits, and outlives no test. It notes
// its process id (processId()) before the argument. What its commands write to standard
// error it keeps (errors()), since the program that starts it reads none of it.
class FakeOpener {
  public:
    explicit FakeOpener(std::optional<int> exitCode, bool waits = false)
        : previousPath_(qgetenv("PATH")) {
        if (exitCode) {
            QFile script(dir_.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            // PATH holds only the stand-in while it runs: its commands are named by their
            // place, found on the test's own PATH.
            const QString wait =
                waits ? QStringLiteral(
                            "while [ ! -e '%1' ] && [ -d '%2' ] && kill -0 %3; do '%4' "
                            "0.02; done\n")
                            .arg(releasedFile(), dir_.path(),
                                 QString::number(QCoreApplication::applicationPid()),
                                 QStandardPaths::findExecutable(QStringLiteral("sleep")))
                      : QString();
            script.write(QStringLiteral("#!/bin/sh\nexec 2>>'%1'\necho $$ > '%2'\n"
                                        "printf '%s' \"$1\" > '%3'\n%4exit %5\n")
                             .arg(errorsFile(), processIdFile(), handedFile(), wait,
                                  QString::number(*exitCode))
                             .toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
    // An opener still waiting ends once its folder is gone.
    ~FakeOpener() { qputenv("PATH", previousPath_); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;

    // Ends an opener that waits.
    void release() const {
        QFile file(releasedFile());
        file.open(QIODevice::WriteOnly);
    }

    // Where the opener notes the argument it was given.
    QString handedFile() const { return dir_.filePath(QStringLiteral("handed")); }
    QString handed() const { return read(handedFile()); }
    // What the opener's commands wrote to standard error.
    QString errors() const { return read(errorsFile()); }
    // The process that runs the stand-in, once it has started (0 before).
    qint64 processId() const { return read(processIdFile()).trimmed().toLongLong(); }

  private:
    QString releasedFile() const { return dir_.filePath(QStringLiteral("released")); }
    QString processIdFile() const { return dir_.filePath(QStringLiteral("pid")); }
    QString errorsFile() const { return dir_.filePath(QStringLiteral("errors")); }
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir dir_;
    QByteArray previousPath_;
};

#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// A stand-in for the desktop's opener, xdg-open, alone on PATH while it lives: it notes
// the argument it was given in a file and ends with the exit status given (3 is xdg-open's
// "no method available", 0 success). Without an exit status no opener is on PATH at all.
// With `waits`, it ends only once release() is called, as an opener that waits for the
// program it started.
class FakeOpener {
  public:
    explicit FakeOpener(std::optional<int> exitCode, bool waits = false)
        : previousPath_(qgetenv("PATH")) {
        if (exitCode) {
            QFile script(dir_.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            const QString wait = waits
                                     ? QStringLiteral("while [ ! -e '%1' ]; do sleep 0.02; done\n")
                                           .arg(releasedFile())
                                     : QString();
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\n%2exit %3\n")
                             .arg(handedFile(), wait)
                             .arg(*exitCode)
                             .toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFile::ExeOwner | QFile::ExeUser);
        }
        qputenv("PATH", QFile::encodeName(dir_.path()));
    }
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
    QString handed() const {
        QFile file(handedFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    QString releasedFile() const { return dir_.filePath(QStringLiteral("released")); }

    QTemporaryDir dir_;
    QByteArray previousPath_;
};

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
class FakeOpener {
  public:
    explicit FakeOpener(std::optional<int> exitCode) : previousPath_(qgetenv("PATH")) {
        if (exitCode) {
            QFile script(dir_.filePath(QStringLiteral("xdg-open")));
            script.open(QIODevice::WriteOnly);
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                             .arg(handedFile())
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

    // Where the opener notes the argument it was given.
    QString handedFile() const { return dir_.filePath(QStringLiteral("handed")); }
    QString handed() const {
        QFile file(handedFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

  private:
    QTemporaryDir dir_;
    QByteArray previousPath_;
};

/*
 * Starts a program as a detached process, either through a replacement starter held in one
 * function-local static or, when none is set, by checking the file and launching it with QProcess
 * in the program's own folder. setProgramStarter swaps that static and hands back the previous
 * one.
 */
#include "platform/os/process.h"

#include <QFileInfo>
#include <QProcess>

namespace os {

namespace {

ProgramStarter& installedStarter() {
    static ProgramStarter starter;
    return starter;
}

// Always gives false, so a caller can return its result directly; failure may be null.
bool fail(StartFailure* failure, int number, const QString& text) {
    if (failure) {
        *failure = StartFailure{number, text};
    }
    return false;
}

}  // namespace

bool startProgram(const QString& program, const QStringList& arguments, StartFailure* failure) {
    // A non-empty starter takes over completely, skipping every file check below.
    if (const ProgramStarter& starter = installedStarter()) {
        return starter(program, arguments, failure);
    }
    const QFileInfo info(program);
    if (!info.exists() || info.isDir()) {
        return fail(failure, kErrFileNotFound, QStringLiteral("File not found"));
    }
    if (!info.isExecutable()) {
        return fail(failure, kErrPermissionDenied, QStringLiteral("Permission denied"));
    }
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(info.absolutePath());
    if (!process.startDetached()) {
        return fail(failure, kErrInvalidCall, process.errorString());
    }
    return true;
}

ProgramStarter setProgramStarter(ProgramStarter starter) {
    ProgramStarter previous = std::move(installedStarter());
    installedStarter() = std::move(starter);
    return previous;
}

}  // namespace os

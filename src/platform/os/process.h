#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Starting other programs as their own processes, always with a list of arguments:
// no shell ever reads a command line, so no argument can smuggle in a second command.
namespace os {

// Why a program did not start: the language's error number and the platform's text.
struct StartFailure {
    int number = 0;
    QString text;
};

inline constexpr int kErrFileNotFound = 53;
inline constexpr int kErrPermissionDenied = 70;
inline constexpr int kErrInvalidCall = 5;

// Starts program (a full path) with the arguments, detached from this process.
// Gives true when it started; otherwise fills *failure when given.
bool startProgram(const QString& program, const QStringList& arguments,
                  StartFailure* failure = nullptr);

// Replaces what startProgram does (tests record the starts instead); an empty function
// restores the real start. Gives the previous one.
using ProgramStarter =
    std::function<bool(const QString& program, const QStringList& arguments, StartFailure*)>;
ProgramStarter setProgramStarter(ProgramStarter starter);

}  // namespace os

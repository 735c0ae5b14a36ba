#pragma once

#include <QString>
#include <QStringList>

// The program's start: the one copy per user, the settings file, the database, the
// workstation, the preferences and the reference data, then the start view.
namespace app {

// The start's command line: the process's command line trimmed, one leading double quote
// dropped and then one trailing double quote, trimmed again.
QString CleanCommandLine(const QString& commandLine);

// The process's command line as one text: the arguments after the program's name, joined
// by blanks (or the text a test set).
QString ProcessCommandLine();
void setProcessCommandLine(const QString& commandLine);

// The command line of the last start.
extern QString gStartCommandLine;

// The start sequence. It runs when the program starts and again whenever the settings
// window closes after saving. Once the start view shows, the first start that got there
// runs the command line's command (the starts after a save don't run it again). It stops
// after a database that can't be opened (the settings window is open then) and after a
// failed key check of the database (the settings window shows its data-care tab). A storage
// test that can't write its probe file, a step after it that could not reach the database
// (or any database error that reaches the start) stops it with one box, whose Try again runs
// it again from the storage test and whose Quit ends the program without writing anything
// more. A second
// copy of the program for the same user asks the first to come to the front and ends; its
// command line is not handed on, so when it has one it says so on standard error and ends
// with kExitCommandNotRun.
void Main();

// The exit status of a second copy whose command line was not carried out.
inline constexpr int kExitCommandNotRun = 3;

// Runs Main behind an error boundary: an error that no step reported itself is shown in
// an error box. When the start then leaves no window open, the program ends.
void RunMain();

// The key of the single-instance socket: "vesk" unless a test sets another.
void setInstanceKey(const QString& key);
QString instanceKey();

// Stops listening for other copies and clears the values above (tests).
void resetProgramStart();

// Undoes a start in memory, so that the process can start once more (tests, benchmarks):
// windows unloaded, subsystems uninstalled, the database closed and every state the start
// filled cleared.
void resetProgram();

}  // namespace app

#pragma once

#include <QString>
#include <QStringList>

// A program whose file lies in a network folder runs from a copy on this computer's disk.
//
// The system reads the pages of a running program from its file when it first needs them,
// and again after it dropped them; where the file lies in a network folder that does not
// answer at that moment, the program ends (SIGBUS), and no handler can answer that. So the
// start copies the program file into a folder of the user's own on a local disk, checks the
// copy whole, and runs the copy in its place, with the installation's folder passed on
// (kInstallationOption): the installation (the settings file beside the program, the
// database, the help, the companion programs) stays in the network folder, and only the
// running file lies on the local disk.
//
// The local folder (localProgramFolder) is a folder for the user's program data, never one
// that the desktop clears as a cache. It holds, for each program name:
// - copies/<name>/<size>-<mtime>-<ctime>/<name>: a whole copy of an installation's program
//   file of that size, modification time and change time, checked against it when it was
//   made. A copy is written in a work folder beside it and takes its name only once it is
//   whole and checked, so that a name there always holds a whole copy, also after a start
//   that was killed while it copied (its work folder is removed by the next start);
// - <name>: a link to the copy that was started last, the stable name that launchers start;
// and a lock file with which the starts of the user take turns at the folder. Of the copies
// of a name, the one the link points at and the one before are kept; older ones are removed.
namespace os {

// The option with which a local copy is started, followed by the installation's folder.
inline constexpr const char* kInstallationOption = "--installation";

// Where the program of this process comes from, and what launchers start.
struct ProgramPlace {
    QString program;                // the installation's program file
    QString launcher;               // what a launcher starts: the local copy's stable name,
                                    // or the program itself
    QStringList launcherArguments;  // the arguments a launcher gives it
    QString notCopied;              // why a program in a network folder runs from there
};

// The place the start found (StartFromLocalDisk); until then, the running program file, which
// launchers start as it is.
const ProgramPlace& programPlace();

struct LocalStart {
    enum Outcome {
        Runs,              // this process goes on: it runs where it should, or where it must
        InstallationAway,  // a local copy whose installation's program can't be looked at
    };
    Outcome outcome = Runs;
    QString program;  // the installation's program file
    QString reason;   // the system's reason, for InstallationAway
};

// The first step of a program's start, with the arguments the process was started with.
// - Started as a local copy (kInstallationOption and a folder after the program's name):
//   where the program file of the same name in that folder can't be looked at,
//   InstallationAway; where it is another file than the one this copy was made of (a newer
//   program was placed there), that file's copy is made (or found) and runs in this process's
//   place; else Runs.
// - Started from a file on a local disk (IsOnLocalDisk): Runs, the installation being the
//   file's folder.
// - Started from a file elsewhere: its copy is made (or found) and runs in this process's
//   place; where that can't be done (the local folder can't be written or lies in a network
//   folder itself, the copy can't be started there), Runs from the file where it lies, with
//   programPlace().notCopied saying why.
// A copy runs in this process's place (exec) with the arguments that came after the
// installation option, or after the program's name, all of them as they were given; a start
// that does so never returns.
LocalStart StartFromLocalDisk();

// The arguments after the program's name, without the installation option and its folder.
QStringList programArguments(const QStringList& arguments);

// Makes the local copy of an installation's program file, or finds it made, and points its
// stable name at it (all as the start does, without starting it): the stable name, or "" with
// *failure saying why not.
QString MakeLocalCopy(const QString& program, QString* failure);

// The folder of the local copies: "vesk/programs/" in the user's data folder
// ($XDG_DATA_HOME, else ~/.local/share); "" when the user has no home folder.
QString localProgramFolder();

}  // namespace os

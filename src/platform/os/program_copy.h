#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// A program whose file lies in a network folder runs from a copy on this computer's disk.
//
// The system reads the pages of a running program from its file when it first needs them,
// and again after it dropped them; where the file lies in a network folder that does not
// answer at that moment, the program ends (SIGBUS). So the start keeps the pages it runs from
// in memory (running_image.h), copies the program file into a folder of the user's own on this
// computer's disk, checks the copy whole (and keeps the program's modification time on it), and
// runs the copy in its place, with the installation's folder passed on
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

// Why no copy of a program was made: what it concerns and what happened there.
struct CopyProblem {
    enum Why {
        None,
        NoDataFolder,     // the user has no home folder for program data
        FolderInNetwork,  // the local folder (`path`) lies in a network folder
        SameFileSystem,   // the local folder (`path`) lies on the file system of the program
        ProgramChanged,   // the program (`path`) was written to each time it was copied
        CopyDiffers,      // the copy (`path`), read back, does not hold what was read
        SystemError,      // a call on `path` failed with `error`
    };
    Why why = None;
    QString path;
    int error = 0;
    bool isEmpty() const { return why == None; }
};

// The words of each kind of problem but SystemError, whose words are the system's.
using CopyProblemWords = std::function<QString(CopyProblem::Why)>;

// "path": reason (the reason alone where it concerns no path), in the words given, else in
// English (the words of the programs beside Vesk, which speak English alone).
QString DescribeCopyProblem(const CopyProblem& problem, const CopyProblemWords& words = {});

// Where the program of this process comes from, and what launchers start.
struct ProgramPlace {
    QString program;                // the installation's program file
    QString launcher;               // what a launcher starts: the local copy's stable name,
                                    // or the program itself
    QStringList launcherArguments;  // the arguments a launcher gives it
    CopyProblem notCopied;          // why a program in a network folder runs from there
};

// The place the start found (StartFromLocalDisk); until then, the running program file, which
// launchers start as it is.
const ProgramPlace& programPlace();

// How long a local copy waits for the first look at its installation's program.
inline constexpr int kInstallationLookSeconds = 2;

struct LocalStart {
    enum Outcome {
        Runs,              // this process goes on: it runs where it should, or where it must
        InstallationAway,  // the network folder of the installation does not answer
        ProgramGone,       // the folder answers, but the program is no longer in it
    };
    Outcome outcome = Runs;
    QString program;  // the installation's program file
    int error = 0;    // the system's error; 0 where the folder gave no answer in time
    // The system's words for the error, in the language of the user's locale as it stands when
    // asked (the start runs before the application object sets it); "" for none.
    QString reason() const;
};

// The first step of a program's start, with the arguments the process was started with.
// - Started as a local copy (kInstallationOption and a folder after the program's name): the
//   program file of the same name in that folder is looked at, on a thread of its own, for
//   kInstallationLookSeconds at most. Where it gives no answer in time or can't be looked at,
//   InstallationAway (a look still pending is waited for by the next call instead of a new
//   one); where the folder answers without it, ProgramGone. Where it is another file than the
//   one this copy was made of (a newer program was placed there), that file's copy is made (or
//   found) and runs in this process's place: where the folder fails as it is read,
//   InstallationAway; where no copy can be made, the program in the folder runs in this
//   process's place. Else Runs.
// - Started from a file on a local disk (IsOnLocalDisk): Runs, the installation being the
//   file's folder.
// - Started from a file elsewhere: the process's own pages are in memory first (its first
//   initialiser took them there: running_image.h); then its copy is made (or found) and runs in
//   this process's place. Where the folder fails meanwhile, InstallationAway; where no copy can
//   be made (the local folder can't be written or lies in a network folder or on the program's
//   own file system, the copy can't be started there), Runs from the file where it lies, with
//   programPlace().notCopied saying why.
// The installation's program is the file that runs, or the link it was started through where
// that points at a file of its own folder (`vesk -> vesk-1`): the copy and the launchers take
// the link's name, and each start looks at what the link points at then.
// A copy runs in this process's place (exec) with the arguments that came after the
// installation option, or after the program's name, all of them as they were given; a start
// that does so never returns.
LocalStart StartFromLocalDisk();

// True while the look of a local copy at its installation has not ended: the process can only
// end at once (_exit), without waiting for it.
bool InstallationLookPending();

// The program file this process runs (a local copy's, where it runs from one).
QString runningProgramFile();

// What a program without windows says once on stderr where it runs from the network folder,
// with the reason (programPlace().notCopied); "" where it does not.
QString NotCopiedReport();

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

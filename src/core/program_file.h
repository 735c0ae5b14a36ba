#pragma once

#include <QString>
#include <QStringList>

// The installation's program file: its folder holds the settings file, the help and the
// companion programs, and its name names the settings file and the default database. Where
// the program runs from a local copy (platform/os/program_copy.h), that is the file the copy
// was made of, in the network folder, not the copy.
namespace core {

// The full path of the installation's program file, unless a test set another.
QString ProgramFilePath();
// The program file's name without its folder and extension ("vesk").
QString ProgramBaseName();
// The program file's folder, ending in "/".
QString ProgramFolder();

// Makes the program act as if it were the file path (tests); "" returns to the installation's.
void setProgramFilePath(const QString& path);

// What a launcher of the program (desktop, session start) runs.
struct LauncherTarget {
    QString program;
    QStringList arguments;
    // The folder of `program`, without a trailing "/". A desktop changes into it before it
    // starts the program, and starts nothing where it can't: a launcher of the local copy
    // names the copy's folder on this computer's disk, never the network folder.
    QString workingFolder;
};

// The launcher of this installation: where the program runs from a local copy, the copy's
// stable name, told the installation's folder; otherwise the program file itself.
LauncherTarget ProgramLauncherTarget();

// The launcher of the installation whose program file is `program` (another than this one:
// the target of a move): where the file lies in a network folder, its local copy is made now
// and the launcher starts that; where the copy can't be made, the file itself.
LauncherTarget LauncherTargetFor(const QString& program);

}  // namespace core

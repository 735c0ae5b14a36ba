#pragma once

#include <QString>
#include <functional>

// Where the exports put their files and how they hand them to the user.
namespace output {

// The folder the exports save into: the program's documents folder, else the user's
// documents folder. setExportFolder replaces it ("" restores it).
void setExportFolder(const QString& folder);
QString exportFolder();

// Saves a new file named base plus extension in the export folder through save, which
// writes the file at the path it is given and throws office::PackageError on failure,
// names it in the calendar window's status bar until the user's next action and opens it
// with the desktop's program; when the desktop's opener fails, however late, a box tells
// where it was written. The folder is shared
// by the workstations: the file is written under a work name (platform/os/work_files.h)
// and synced, and the finished file takes its name only where no file has it yet, else the
// next number (" (2)", " (3)" ...), so that an export never replaces another one and
// nobody sees a part of it under its name. A failure goes to report with the path and a
// text that names the file (and says that the network folder can't be reached, after a
// drop) instead, and "" is given; what it left is removed by the next export into the
// folder. Gives the path saved.
QString SaveAndOpenExport(
    const QString& base, const QString& extension,
    const std::function<void(const QString& path)>& save,
    const std::function<void(const QString& path, const QString& reason)>& report);

// Runs after an export is written and synced, right before it takes its name (tests let
// two workstations meet there); an empty function removes it.
void setBeforeExportNamed(std::function<void()> hook);

}  // namespace output

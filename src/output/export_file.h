#pragma once

#include <QString>
#include <functional>

// Where the exports put their files and how they hand them to the user.
namespace output {

// The folder the exports save into: the program's documents folder, else the user's
// documents folder. setExportFolder replaces it ("" restores it).
void setExportFolder(const QString& folder);
QString exportFolder();

// Saves a new file named base plus extension (numbered when the name is taken) in the
// export folder through save, which throws office::PackageError on failure, and opens
// it with the desktop's program. A failure goes to report with the path and the reason
// instead, and "" is given. Gives the path saved.
QString SaveAndOpenExport(
    const QString& base, const QString& extension,
    const std::function<void(const QString& path)>& save,
    const std::function<void(const QString& path, const QString& reason)>& report);

}  // namespace output

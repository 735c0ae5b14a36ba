#pragma once

#include <QString>
#include <QStringList>

#include "platform/os/whole_file.h"

// The copy of a folder tree: its plain files and plain subfolders (folder_lists.h), never
// anything reached through a symbolic link.
namespace settings {

struct FolderCopyResult {
    enum class Outcome {
        Copied,              // the tree was copied; `failed` names what was left out
        SameFolder,          // the target is the source itself: nothing to copy
        TargetInsideSource,  // refused: the copy would copy itself without end
    };
    Outcome outcome = Outcome::Copied;
    QStringList failed;  // source paths of files and folders that could not be copied
    // CopyWholeTree: the failure that ended the copy (the file or folder it concerns, which
    // lies in the target where the target could not be written).
    os::FileFailure failure;

    bool complete() const { return outcome == Outcome::Copied && failed.isEmpty(); }
};

// Copies the tree sDir into dDir, creating dDir and its subfolders as needed and
// replacing files of the same name (each written under a temporary name and renamed).
// Files that can't be copied are left out and the copy goes on; the result names them.
// The files of leaveOut (full paths inside sDir) are not copied. A target that is the
// source or lies inside it, also through a link, copies nothing.
FolderCopyResult DirCopy(const QString& sDir, const QString& dDir,
                         const QStringList& leaveOut = {});

// Copies the tree sDir into dDir, a folder that holds none of its names yet, for a copy
// that is of use only whole: every file is written whole and synced, with its permission
// bits, and the first failure (a file or folder that can't be read, listed or written) ends
// the copy and is told in `failure`. The files of leaveOut are not copied; targets inside
// the source are refused as by DirCopy.
FolderCopyResult CopyWholeTree(const QString& sDir, const QString& dDir,
                               const QStringList& leaveOut = {});

// The absolute path of path with every link of the part that exists resolved, so that
// two spellings of one place compare equal.
QString ResolvedPath(const QString& path);

// True when path is folder or lies inside it (both resolved).
bool IsSameOrInside(const QString& path, const QString& folder);

}  // namespace settings

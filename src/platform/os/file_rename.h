#pragma once

#include <QString>

#include "platform/os/whole_file.h"

// Moving a finished file into its place under a name that nobody else may take at the same
// moment: two workstations that pick the same name never overwrite each other, and nobody
// ever sees a part of the file under its name.
namespace os {

enum class RenameResult {
    Done,
    Exists,  // the target name is taken; the file is left under its work name
    Failed,  // any other failure; the file is left under its work name
};

// Renames from, a whole work file (work_files.h) on the file system of to, to the name to,
// atomically and only when to does not exist yet. Where the file system cannot rename without
// replacing, the file is hard-linked under the new name and the work name removed, which is
// just as exclusive. Where it has no hard links either (a network share), to is reserved by an
// exclusive create of an empty file and the whole file is renamed over that reservation, so
// that nothing but the empty reservation is ever seen under to before the file is whole; the
// work file takes the mark of to first, so that a reservation a failure left is found and
// removed with its work folder (removeLeftWorkFiles); where to is taken meanwhile (Exists),
// the empty file there may be another's reservation, and the work file gives the mark up
// again. `from` then names where the work file is. A failure removes the reservation where the
// folder answers. Whether a rename or a link
// whose call answered an error happened is told by the file under to
// (platform/claim/rename_outcome.h): one that happened is Done.
RenameResult renameWithoutReplacing(QString& from, const QString& to,
                                    FileFailure* failure = nullptr);

// Renames the folder from to the name to (on the same file system), only where to does not
// exist yet: through the exclusive rename, or, where the share has none, over an empty folder
// made under to first. Whether a rename whose call answered an error happened is told by the
// folder's file numbers (platform/claim/rename_outcome.h); where they can't tell it fails, and
// the reservation stays an empty folder under to.
RenameResult renameFolderWithoutReplacing(const QString& from, const QString& to,
                                          FileFailure* failure = nullptr);

}  // namespace os

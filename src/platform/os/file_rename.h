#pragma once

#include <QString>

// Moving a finished file into its place under a name that nobody else may take at the
// same moment: two workstations that pick the same name never overwrite each other.
namespace os {

enum class RenameResult {
    Done,
    Exists,  // the target name is taken; the source is left as it was
    Failed,  // any other failure; the source is left as it was
};

// Renames from to to, atomically and only when to does not exist yet. Where the file
// system cannot rename without replacing, the file is hard-linked under the new name and
// the old name removed, which is just as exclusive; where it has no hard links either,
// the new name is created exclusively and the bytes copied into it. *errorText gets the
// system's text of a failure.
RenameResult renameWithoutReplacing(const QString& from, const QString& to,
                                    QString* errorText = nullptr);

}  // namespace os

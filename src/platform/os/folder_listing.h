#pragma once

#include <QList>
#include <QString>

#include "platform/os/whole_file.h"

// A folder's entries as the system lists them, with a listing that fails told apart from an
// empty folder (a network folder that drops answers a listing with an error).
namespace os {

struct FolderEntry {
    enum class Type { File, Folder, Link, Other };
    QString name;
    Type type = Type::Other;  // symbolic links are Link, whatever they point at
};

// The entries of folder ("." and ".." left out) in the order the system gives them. False,
// with *failure set when given, when the folder can't be opened or its listing fails part
// way.
bool listFolder(const QString& folder, QList<FolderEntry>& entries, FileFailure* failure = nullptr);
// The same for the folder open as the descriptor `open` (not one that only names it), whose path
// `folder` a failure names: listed through a descriptor of its own that shares the open folder,
// so that the share is not asked to open it again.
bool listFolder(int open, const QString& folder, QList<FolderEntry>& entries,
                FileFailure* failure = nullptr);

}  // namespace os

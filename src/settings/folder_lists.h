#pragma once

#include <QString>
#include <QStringList>

#include "platform/os/whole_file.h"

// The plain entries of a folder, as the folder copy and the launcher search take them.
// Hidden entries (names beginning with "."), special files (devices, pipes, sockets) and
// symbolic links are never listed, so that nothing is reached through a link.
namespace settings {

// The names of the folder's plain files that match pattern ("*" and "?", without regard
// to case; "*.*" matches every name), sorted by name. False, with *failure set when given,
// when the folder could not be listed (a network folder that does not answer), which an
// empty folder is not.
bool ListFiles(const QString& folder, const QString& pattern, QStringList& names,
               os::FileFailure* failure = nullptr);
// The names of the folder's plain subfolders, sorted by name; false as ListFiles.
bool ListSubDirs(const QString& folder, QStringList& names, os::FileFailure* failure = nullptr);

// ListFiles and ListSubDirs for callers to whom a folder that can't be listed is an empty
// one.
QStringList GetFileList(const QString& folder, const QString& pattern);
QStringList GetSubDirList(const QString& folder);

}  // namespace settings

#pragma once

#include <QString>
#include <QStringList>

// The plain entries of a folder, as the folder copy and the launcher search take them.
// Hidden entries (names beginning with "."), special files (devices, pipes, sockets) and
// symbolic links are never listed, so that nothing is reached through a link.
namespace settings {

// The names of the folder's plain files that match pattern ("*" and "?", without regard
// to case; "*.*" matches every name), sorted by name.
QStringList GetFileList(const QString& folder, const QString& pattern);

// The names of the folder's plain subfolders, sorted by name.
QStringList GetSubDirList(const QString& folder);

}  // namespace settings

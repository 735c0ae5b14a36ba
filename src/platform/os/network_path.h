#pragma once

#include <QString>

namespace os {

// True when path lies on another computer: a "\\server\share" (or "//server/share") path,
// or a path on a network file system (NFS, SMB/CIFS, SSHFS, 9P, AFS, Ceph, GlusterFS,
// WebDAV ...). False for local paths and on any error.
bool IsNetworkPath(const QString& path);

// The type of the file system that holds path, as the mount table (the text of
// /proc/self/mountinfo) lists it: the mount whose mount point is the longest leading part
// of the path. Empty when no mount holds it.
QString fileSystemTypeOf(const QString& absolutePath, const QString& mountInfo);

// True for the types of network file systems ("nfs4", "cifs", "fuse.sshfs" ...).
bool isNetworkFileSystem(const QString& type);

}  // namespace os

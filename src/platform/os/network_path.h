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

// Whether the byte-range locks that a process takes on a file of the mount that holds
// absolutePath are known to reach the other computers that use the file, as the mount table
// (the text of /proc/self/mountinfo) tells: true for a file system of this computer's own
// (isLocalFileSystem: the other computers reach it through this one), NFS with its lock service
// (neither "nolock" nor "local_lock=posix" or "all"), SMB without "nobrl", and the cluster and FUSE
// file systems whose servers keep every client's locks (GlusterFS, CephFS, the test's share
// simulator); false for every other (sshfs, a desktop's share browser, rclone, WebDAV, 9P, a
// type not known), which keeps them on this computer or may.
bool locksReachOtherComputers(const QString& absolutePath, const QString& mountInfo);
// The same for path, with this process's mount table; false where it can't be read.
bool LocksReachOtherComputers(const QString& path);

// True for the types of network file systems ("nfs4", "cifs", "fuse.sshfs" ...).
bool isNetworkFileSystem(const QString& type);

// True for the types of file systems that lie on a disk (or in the memory) of this computer
// ("ext4", "xfs", "btrfs", "tmpfs" ...). Every other type may lie elsewhere: a network file
// system, and every FUSE mount (a desktop's share browser, sshfs, rclone), whose files a
// process elsewhere serves.
bool isLocalFileSystem(const QString& type);

// True when path (or, for a path that does not exist yet, the deepest folder of it that does)
// lies on a file system of this computer (isLocalFileSystem). False for every other, for a
// "\\server\share" path, and on any error.
bool IsOnLocalDisk(const QString& path);

}  // namespace os

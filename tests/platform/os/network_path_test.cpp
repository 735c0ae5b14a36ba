#include <gtest/gtest.h>

#include <QDir>

#include "platform/os/network_path.h"

namespace {

const char* kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "30 22 0:40 / /mnt/praxis rw,relatime shared:5 - cifs //server/praxis rw,vers=3.0\n"
    "31 30 8:2 / /mnt/praxis/local rw - ext4 /dev/sdb1 rw\n"
    "32 22 0:41 / /home/anna/Daten\\040Praxis rw - fuse.sshfs anna@server: rw\n"
    "33 22 0:42 / /srv/nfs rw master:2 - nfs4 server:/export rw\n"
    "34 22 0:43 / /srv/nfsold rw - nfs server:/old rw\n";

TEST(NetworkPath, TheMountHoldingAPathGivesItsFileSystem) {
    struct Case {
        const char* path;
        const char* type;
        bool network;
    };
    const Case cases[] = {
        {"/home/anna/vesk.mdb", "ext4", false},
        {"/mnt/praxis/vesk.mdb", "cifs", true},
        {"/mnt/praxis", "cifs", true},
        {"/mnt/praxisfremd/vesk.mdb", "ext4", false},   // only whole folder names count
        {"/mnt/praxis/local/vesk.mdb", "ext4", false},  // the deepest mount wins
        {"/home/anna/Daten Praxis/vesk.mdb", "fuse.sshfs", true},
        {"/srv/nfs/db/vesk.mdb", "nfs4", true},
        {"/srv/nfsold/vesk.mdb", "nfs", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString type = os::fileSystemTypeOf(c.path, kMountInfo);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(os::isNetworkFileSystem(type), c.network);
    }
    EXPECT_EQ(os::fileSystemTypeOf("/x", ""), "");
    for (const char* type : {"smb3", "9p", "afs", "ceph", "glusterfs", "davfs", "SMBFS"})
        EXPECT_TRUE(os::isNetworkFileSystem(type)) << type;
    for (const char* type : {"tmpfs", "btrfs", "xfs", "overlay", "fuse"})
        EXPECT_FALSE(os::isNetworkFileSystem(type)) << type;
}

TEST(NetworkPath, ServerSharesAreNetworkPathsAndLocalFoldersAreNot) {
    EXPECT_TRUE(os::IsNetworkPath("\\\\server\\praxis\\vesk.mdb"));
    EXPECT_TRUE(os::IsNetworkPath("//server/praxis/vesk.mdb"));
    EXPECT_FALSE(os::IsNetworkPath(""));
    // The temporary folder of the test machine is local; a file that does not exist yet is
    // judged by the folder it would be in.
    EXPECT_FALSE(os::IsNetworkPath(QDir::tempPath() + "/no/such/folder/vesk.mdb"));
}

}  // namespace

#include <gtest/gtest.h>

#include <QDir>

#include "platform/os/network_path.h"
#include "support/simulated_share.h"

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

// A lock taken on a file is known to reach the other computers only where the mount passes it
// on: a file system of this computer (which serves it to the others), NFS with its lock service,
// SMB with byte-range locks, and the FUSE file systems whose servers keep every client's locks.
// Every other keeps locks on this computer or may: NFS without its lock service or with local
// locks, SMB without byte-range locks, sshfs, a desktop's share browser, smbnetfs, rclone,
// davfs2, 9P, a type not known, and a path no mount holds. Options count whether they stand among
// the mount's or the file system's.
TEST(NetworkPath, LocksReachOtherComputersOnlyWhereTheMountIsKnownToPassThemOn) {
    const char* mounts =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:50 / /nfs3/nolock rw,relatime - nfs srv:/a "
        "rw,vers=3,hard,nolock,proto=tcp,local_lock=all,addr=10.0.0.2\n"
        "41 22 0:51 / /nfs4/posix rw,relatime - nfs4 srv:/b rw,vers=4.2,local_lock=posix\n"
        "42 22 0:52 / /nfs4/none rw,relatime - nfs4 srv:/c rw,vers=4.2,local_lock=none\n"
        "43 22 0:53 / /nfs4/flock rw,relatime - nfs4 srv:/d rw,vers=4.2,local_lock=flock\n"
        "44 22 0:54 / /smb/nobrl rw,relatime - cifs //srv/e rw,vers=3.1.1,cache=strict,nobrl\n"
        "45 22 0:55 / /smb/brl rw,relatime - smb3 //srv/f rw,vers=3.1.1,cache=strict\n"
        "46 22 0:56 / /ssh rw,nosuid - fuse.sshfs anna@srv: rw,user_id=1000\n"
        "47 22 0:57 / /share rw,nosuid - fuse.delayfs delayfs rw,user_id=0\n"
        "48 22 0:58 / /nfs3/mountopt rw,nolock - nfs srv:/g rw,vers=3\n"
        "49 22 0:59 / /run/user/1000/gvfs rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw\n"
        "50 22 0:60 / /mnt/smbnet rw,nosuid - fuse.smbnetfs smbnetfs rw\n"
        "51 22 0:61 / /mnt/rclone rw,nosuid - fuse.rclone praxis: rw\n"
        "52 22 0:62 / /mnt/dav rw,nosuid - fuse http://srv/dav rw\n"
        "53 22 0:63 / /mnt/9p rw - 9p share rw,trans=virtio\n"
        "54 22 0:64 / /mnt/gluster rw - fuse.glusterfs srv:/vol rw\n"
        "55 22 0:65 / /mnt/new rw - fuse.newfs newfs rw\n"
        "56 22 0:66 / /mnt/xfs rw - xfs /dev/sdc1 rw\n"
        "57 22 0:67 / /mnt/ceph rw - ceph 10.0.0.5:/ rw,name=praxis\n";
    const std::pair<const char*, bool> cases[] = {
        {"/home/vesk.mdb", true},
        {"/mnt/xfs/vesk.mdb", true},
        {"/nfs3/nolock/vesk.mdb", false},
        {"/nfs4/posix/vesk.mdb", false},
        {"/nfs4/none/vesk.mdb", true},
        {"/nfs4/flock/vesk.mdb", true},
        {"/smb/nobrl/vesk.mdb", false},
        {"/smb/brl/vesk.mdb", true},
        {"/ssh/vesk.mdb", false},
        {"/share/vesk.mdb", true},
        {"/nfs3/mountopt/vesk.mdb", false},
        {"/run/user/1000/gvfs/smb-share:server=srv,share=praxis/vesk.mdb", false},
        {"/mnt/smbnet/srv/praxis/vesk.mdb", false},
        {"/mnt/rclone/vesk.mdb", false},
        {"/mnt/dav/vesk.mdb", false},
        {"/mnt/9p/vesk.mdb", false},
        {"/mnt/gluster/vesk.mdb", true},
        {"/mnt/new/vesk.mdb", false},
        {"/mnt/ceph/vesk.mdb", true},
    };
    for (const auto& [path, reach] : cases)
        EXPECT_EQ(os::locksReachOtherComputers(path, mounts), reach) << path;
    EXPECT_FALSE(os::locksReachOtherComputers("/home/vesk.mdb", ""));
}

// A program runs from a file system of this computer only where the type is known to be one:
// every FUSE mount may be served from elsewhere, and so may a type not known at all.
TEST(NetworkPath, OnlyKnownFileSystemsCountAsLocal) {
    for (const char* type : {"ext4", "XFS", "btrfs", "f2fs", "tmpfs", "overlay", "vfat"})
        EXPECT_TRUE(os::isLocalFileSystem(type)) << type;
    for (const char* type : {"cifs", "nfs4", "fuse", "fuseblk", "fuse.sshfs", "fuse.delayfs",
                             "fuse.gvfsd-fuse", "9p", "somefs", ""})
        EXPECT_FALSE(os::isLocalFileSystem(type)) << type;
}

// A path on a FUSE mount is not on a local disk, also while the mount does not answer and
// for a file not there yet; the temporary folder of the test machine is.
TEST(NetworkPath, APathOnAFuseMountIsNotOnALocalDisk) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    QDir().mkpath(share.backingPath("practice"));
    EXPECT_TRUE(os::IsOnLocalDisk(QDir::tempPath() + "/no/such/folder/vesk"));
    EXPECT_FALSE(os::IsOnLocalDisk("//server/praxis/vesk"));
    for (const SimulatedShare::Fail fail : {SimulatedShare::Fail::Off, SimulatedShare::Fail::Eio}) {
        share.fail(fail);
        EXPECT_FALSE(os::IsOnLocalDisk(share.path("practice/vesk")));
        EXPECT_FALSE(os::IsOnLocalDisk(share.path("practice/new/vesk")));
    }
    share.fail(SimulatedShare::Fail::Off);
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

// The simulated share that the tests on a network folder mount leaves nothing behind when it
// ends: no mount, also when a file on it is still open or its daemon died, and no daemon; and
// its call rules fail exactly the calls they name.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QFile>
#include <QString>

#include "support/simulated_share.h"

namespace db::testing {
namespace {

// Whether anything is mounted at `path`, as the mount table says.
bool mountTableNames(const QString& path) {
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : table.readAll().split('\n'))
        if (line.split(' ').value(4) == QFile::encodeName(path))
            return true;
    return false;
}

struct ShareEnd {
    const char* what;
    bool fileOpen;
    bool daemonDead;
};

TEST(SimulatedShareEnd, LeavesNoMountAndNoDaemonBehind) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    for (const ShareEnd& end :
         {ShareEnd{"a file still open", true, false}, ShareEnd{"the daemon died", false, true},
          ShareEnd{"the daemon died with a file open", true, true}}) {
        SCOPED_TRACE(end.what);
        QString mountPoint;
        qint64 daemon = 0;
        int file = -1;
        {
            SimulatedShare share;
            ASSERT_TRUE(share.mounted());
            mountPoint = share.path(QString());
            mountPoint.chop(1);
            ASSERT_TRUE(mountTableNames(mountPoint));
            daemon = share.daemonProcessId();
            if (end.fileOpen) {
                file = ::open(QFile::encodeName(share.path(QStringLiteral("open"))).constData(),
                              O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                ASSERT_GE(file, 0);
            }
            if (end.daemonDead) {
                ASSERT_EQ(::kill(pid_t(daemon), SIGKILL), 0);
            }
        }
        EXPECT_FALSE(mountTableNames(mountPoint));
        EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(daemon)));
        if (file >= 0)
            ::close(file);
    }
}

// Reads the first byte of a file through a descriptor of its own: 0, or the errno of what
// failed.
int readOnce(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char byte = 0;
    const int result = ::pread(fd, &byte, 1, 0) == 1 ? 0 : errno;
    ::close(fd);
    return result;
}

TEST(SimulatedShareCalls, FailTheNthCallOfTheirKindOnTheirPathAndNoOther) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    for (const char* name : {"a.mdb", "b.mdb"}) {
        QFile file(share.path(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("x"), 1);
    }
    const QString a = share.path(QStringLiteral("a.mdb"));
    const QString b = share.path(QStringLiteral("b.mdb"));

    // The second and third reads of a.mdb fail; b.mdb's reads are not counted; the share stays.
    const int reads = share.failCall(SimulatedShare::Call::Read, QStringLiteral("a.mdb"), 2, 2);
    EXPECT_EQ(readOnce(a), 0);
    EXPECT_EQ(readOnce(b), 0);
    EXPECT_EQ(readOnce(a), EIO);
    EXPECT_EQ(readOnce(a), EIO);
    EXPECT_EQ(readOnce(a), 0);
    EXPECT_EQ(share.callsSeen(reads), 4u);
    EXPECT_EQ(share.callsFailed(reads), 2u);
    share.clearCallRules();

    // A rename is matched by the path it goes to; with ShareDrops every call fails after it.
    const int renames = share.failCall(SimulatedShare::Call::Rename, QStringLiteral("*c.m"), 1, 1,
                                       SimulatedShare::Then::ShareDrops);
    EXPECT_FALSE(QFile::rename(b, share.path(QStringLiteral("c.mdb"))));
    EXPECT_EQ(share.callsFailed(renames), 1u);
    EXPECT_EQ(readOnce(a), EIO);
    share.fail(SimulatedShare::Fail::Off);
    EXPECT_EQ(readOnce(b), 0);
    share.clearCallRules();

    // A lookup (the kernel asks a second time at once when the first fails), then a flush:
    // close() tells the failed flush.
    share.failCall(SimulatedShare::Call::Lookup, QStringLiteral("b.mdb"), 1, 2);
    EXPECT_FALSE(QFile::exists(b));
    EXPECT_TRUE(QFile::exists(b));
    share.failCall(SimulatedShare::Call::Flush, QStringLiteral("b.mdb"), 1);
    const int fd = ::open(QFile::encodeName(b).constData(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::pwrite(fd, "y", 1, 0), 1);
    EXPECT_EQ(::close(fd), -1);
    EXPECT_EQ(errno, EIO);
    share.clearCallRules();

    // A refusal answers its own error, for its call only, and the share stays up.
    for (const int error : {EACCES, EROFS}) {
        share.refuseCall(SimulatedShare::Call::Create, QStringLiteral("c.tmp"), 1, error);
        const QByteArray c = QFile::encodeName(share.path(QStringLiteral("c.tmp")));
        EXPECT_EQ(::open(c.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666), -1);
        EXPECT_EQ(errno, error);
        EXPECT_EQ(readOnce(a), 0);
        share.clearCallRules();
    }
}

}  // namespace
}  // namespace db::testing

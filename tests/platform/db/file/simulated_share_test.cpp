// The simulated share that the tests on a network folder mount leaves nothing behind when it
// ends: no mount, also when a file on it is still open or its daemon died, and no daemon; and
// its call rules fail exactly the calls they name.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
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

// Reads a byte of a file (its first) through a descriptor of its own: 0, or the errno of what
// failed.
int readOnce(const QString& path, off_t at = 0) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char byte = 0;
    const int result = ::pread(fd, &byte, 1, at) == 1 ? 0 : errno;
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
        share.failCallWith(error, SimulatedShare::Call::Create, QStringLiteral("c.tmp"), 1);
        const QByteArray c = QFile::encodeName(share.path(QStringLiteral("c.tmp")));
        EXPECT_EQ(::open(c.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666), -1);
        EXPECT_EQ(errno, error);
        EXPECT_EQ(readOnce(a), 0);
        share.clearCallRules();
    }
}

// The number of names of a file on the share; 0 when it is not there.
nlink_t namesOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_nlink : 0;
}

// 0, or the errno of a rename without replacing / a hard link from `from` to `to`.
int exclusiveRename(const QString& from, const QString& to) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}
int hardLink(const QString& from, const QString& to) {
    return ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? 0
               : errno;
}

TEST(SimulatedShareCalls, OfferRenamesLinksAndLocksAsAskedAndLoseTheirAnswersAsAsked) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString a = share.path(QStringLiteral("a"));
    const QString b = share.path(QStringLiteral("b"));
    const QString taken = share.path(QStringLiteral("taken"));
    for (const QString& path : {a, taken}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // By default neither is offered, as by a share that has neither.
    EXPECT_EQ(exclusiveRename(a, b), EINVAL);
    EXPECT_EQ(hardLink(a, b), EPERM);
    EXPECT_FALSE(QFile::exists(b));
    share.offerExclusiveRename(true);
    share.offerHardLinks(true);
    EXPECT_EQ(exclusiveRename(a, taken), EEXIST);
    EXPECT_EQ(hardLink(a, taken), EEXIST);
    EXPECT_EQ(exclusiveRename(a, b), 0);
    EXPECT_EQ(hardLink(b, a), 0);
    EXPECT_EQ(namesOf(a), 2u);
    ASSERT_EQ(::unlink(QFile::encodeName(b).constData()), 0);

    // A failing rename or link is not carried out, or carried out with its answer lost.
    using Outcome = SimulatedShare::Outcome;
    struct Case {
        const char* what;
        SimulatedShare::Call call;
        Outcome outcome;
    };
    const Case cases[] = {
        {"rename, not carried out", SimulatedShare::Call::Rename, Outcome::NotCarriedOut},
        {"rename, answer lost", SimulatedShare::Call::Rename, Outcome::CarriedOutAnswerLost},
        {"link, not carried out", SimulatedShare::Call::Link, Outcome::NotCarriedOut},
        {"link, answer lost", SimulatedShare::Call::Link, Outcome::CarriedOutAnswerLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool renaming = c.call == SimulatedShare::Call::Rename;
        const bool carriedOut = c.outcome == Outcome::CarriedOutAnswerLost;
        const int rule = share.failCall(c.call, QStringLiteral("b"), 1, 1,
                                        SimulatedShare::Then::ShareStaysUp, c.outcome);
        EXPECT_EQ(renaming ? exclusiveRename(a, b) : hardLink(a, b), EIO);
        EXPECT_EQ(share.callsFailed(rule), 1u);
        share.clearCallRules();
        EXPECT_EQ(QFile::exists(b), carriedOut);
        EXPECT_EQ(QFile::exists(a), !(renaming && carriedOut));
        if (renaming && carriedOut) {
            ASSERT_EQ(::rename(QFile::encodeName(b).constData(), QFile::encodeName(a).constData()),
                      0);
        }
        ::unlink(QFile::encodeName(b).constData());
    }

    // A share without a lock service refuses every lock.
    const int fd = ::open(QFile::encodeName(a).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_len = 1;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    lock.l_type = F_UNLCK;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
    share.offerLocks(false);
    lock.l_type = F_WRLCK;
    EXPECT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), -1);
    EXPECT_EQ(errno, ENOLCK);
    ::close(fd);
}

// A region that the disk under the share can't read fails the reads that meet it, as often as
// asked or until it is written, while every other read answers; a rule may refuse a call with
// another error than EIO.
TEST(SimulatedShareCalls, AnUnreadableRegionFailsTheReadsThatMeetItUntilItIsWritten) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString a = share.path(QStringLiteral("a.mdb"));
    const QString b = share.path(QStringLiteral("b.mdb"));
    for (const QString& name : {a, b}) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(QByteArray(3 * 4096, 'x')), 3 * 4096);
    }
    share.failReadsOf(QStringLiteral("a.mdb"), 4096, 4096);
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(readOnce(a, 4096), EIO);
        EXPECT_EQ(readOnce(a, 8191), EIO);
        EXPECT_EQ(readOnce(a, 4095), 0);
        EXPECT_EQ(readOnce(a, 8192), 0);
        EXPECT_EQ(readOnce(b, 4096), 0);
    }
    {
        QFile file(a);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.seek(6000));
        ASSERT_EQ(file.write("y"), 1);
    }
    EXPECT_EQ(readOnce(a, 4096), 0);
    share.failReadsOf(QStringLiteral("a.mdb"), 0, 1, 1);
    EXPECT_EQ(readOnce(a), EIO);
    EXPECT_EQ(readOnce(a), 0);
    EXPECT_EQ(share.badReads(), 5u);

    const int refused =
        share.failCallWith(EACCES, SimulatedShare::Call::Create, QStringLiteral("c.mdb"), 1);
    const QByteArray c = QFile::encodeName(share.path(QStringLiteral("c.mdb")));
    EXPECT_EQ(::open(c.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600), -1);
    EXPECT_EQ(errno, EACCES);
    const int fd = ::open(c.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(share.callsFailed(refused), 1u);
}

}  // namespace
}  // namespace db::testing

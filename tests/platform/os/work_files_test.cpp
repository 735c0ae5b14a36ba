#include "platform/os/work_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <initializer_list>

#include "support/simulated_share.h"

namespace {

void makeFile(const QString& path, const QByteArray& bytes = "x", qint64 secondsAgo = 0) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (secondsAgo > 0) {
        ASSERT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(QDateTime::currentDateTime().addSecs(-secondsAgo),
                                     QFileDevice::FileModificationTime));
    }
}

// A work folder of the kind in folder with a file in it, that nobody holds any more.
QString leftWorkFolder(const QString& folder, const QString& kind) {
    QDir().mkpath(folder);
    os::WorkFolder work;
    EXPECT_TRUE(work.make(folder, kind, nullptr));
    const QString path = work.path();
    makeFile(path + QStringLiteral("/file.xlsx"));
    work.letGo();
    return path;
}

// Holds the claim of the work folder path as another process does: the claim taken through a
// descriptor of its own on the claim file. -1 where it could not.
int claimAsAnother(const QString& path) {
    const int fd = ::open(QFile::encodeName(path + QStringLiteral("/.vesk-claim")).constData(),
                          O_RDWR | O_CLOEXEC);
    if (fd >= 0 && claim::take(fd) == claim::Claim::Held)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// A work folder with its claim file that no process holds: what a maker that died left.
QString leftByAnother(const QString& folder, const QString& name) {
    const QString path = folder + '/' + name;
    makeFile(path + QStringLiteral("/file.xlsx"));
    makeFile(path + QStringLiteral("/.vesk-claim"), "");
    return path;
}

// The stated time apart, short for a test, and back at the end.
class SweepsApart {
  public:
    SweepsApart() : before_(os::unclaimedApart()) { os::setUnclaimedApart(kApart); }
    ~SweepsApart() { os::setUnclaimedApart(before_); }
    // Lets the stated time pass: what has not changed since may go. The file system stamps its
    // times from a coarse clock, up to a tick behind: a tenth of a second more is waited.
    static void letPass() {
        QElapsedTimer passed;
        passed.start();
        while (passed.elapsed() <= kApart.count() + 100)
            QThread::msleep(10);
    }

  private:
    static constexpr std::chrono::milliseconds kApart{300};
    std::chrono::milliseconds before_;
};

// Sets the times of the entry at path to now, as the share stamps them.
void touch(const QString& path) {
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), nullptr, 0), 0);
}

TEST(WorkFilesTest, OnlyWorkFoldersThatNobodyHoldsGoAndAnothersOnlyOnceTheirTimeLiesBack) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const SweepsApart apart;
    os::WorkFolder ownLive;
    ASSERT_TRUE(ownLive.make(folder, QStringLiteral("export"), nullptr));
    const QString othersLive =
        leftByAnother(folder, QStringLiteral(".vesk-export-00000000000000a1"));
    const int othersClaim = claimAsAnother(othersLive);
    ASSERT_GE(othersClaim, 0);
    const QString emptyUnclaimed = folder + QStringLiteral("/.vesk-export-00000000000000ff");
    ASSERT_TRUE(QDir().mkpath(emptyUnclaimed));
    const QString fullUnclaimed = folder + QStringLiteral("/.vesk-export-00000000000000fe");
    makeFile(fullUnclaimed + QStringLiteral("/notes.txt"));
    const QString link = folder + QStringLiteral("/.vesk-export-00000000000000fd");
    ASSERT_TRUE(QFile::link(
        leftWorkFolder(dir.filePath(QStringLiteral("elsewhere")), QStringLiteral("export")), link));
    enum class Goes { AtOnce, OnceItsTimeLiesBack, Never };
    struct Entry {
        const char* what;
        QString path;
        Goes goes;
    };
    const Entry entries[] = {
        {"left here", leftWorkFolder(folder, QStringLiteral("export")), Goes::AtOnce},
        {"left by another process",
         leftByAnother(folder, QStringLiteral(".vesk-export-00000000000000a2")),
         Goes::OnceItsTimeLiesBack},
        {"left before its claim file was made", emptyUnclaimed, Goes::OnceItsTimeLiesBack},
        {"held here", ownLive.path(), Goes::Never},
        {"held by another process", othersLive, Goes::Never},
        {"not made by a work folder", fullUnclaimed, Goes::Never},
        {"a link to a left one", link, Goes::Never},
        {"of another kind", leftWorkFolder(folder, QStringLiteral("attach")), Goes::Never},
        {"a user's folder", folder + QStringLiteral("/.vesk-export-notes"), Goes::Never},
        {"a user's file", folder + QStringLiteral("/.vesk-export-00000000000000fc"), Goes::Never},
    };
    ASSERT_TRUE(QDir().mkpath(entries[8].path));
    makeFile(entries[9].path);
    const auto expectLeft = [&](const char* when, std::initializer_list<Goes> gone) {
        for (const Entry& entry : entries)
            EXPECT_EQ(QFileInfo::exists(entry.path) || QFileInfo(entry.path).isSymLink(),
                      std::find(gone.begin(), gone.end(), entry.goes) == gone.end())
                << entry.what << ", " << when;
    };

    // Made just now, their times are new: they may be in use, unclaimed for a moment.
    EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export")));
    expectLeft("first sweep", {Goes::AtOnce});
    SweepsApart::letPass();
    EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export")));
    expectLeft("a sweep the stated time later", {Goes::AtOnce, Goes::OnceItsTimeLiesBack});
    EXPECT_TRUE(QFileInfo::exists(ownLive.path() + QStringLiteral("/.vesk-claim")));
    // Nothing of the sweeps' own looks at the share's clock stays: what is there is what stays.
    QStringList staying = {QStringLiteral("elsewhere")};
    for (const Entry& entry : entries) {
        if (entry.goes == Goes::Never && QFileInfo(entry.path).absolutePath() == folder)
            staying << QFileInfo(entry.path).fileName();
    }
    staying.sort();
    EXPECT_EQ(
        QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
        staying);

    // One its holder lets go of goes with the next sweep where its time lies back; a holder that
    // closes its claim for a moment makes its time new first, and it stays until that lies back.
    touch(othersLive + QStringLiteral("/.vesk-claim"));
    ::close(othersClaim);
    EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export")));
    EXPECT_TRUE(QFileInfo::exists(othersLive));
    SweepsApart::letPass();
    EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export")));
    EXPECT_FALSE(QFileInfo::exists(othersLive));
}

// A kind whose left work folders go as soon as nobody holds them: those of another process go
// with the first sweep, whatever their time; held ones stay.
TEST(WorkFilesTest, AKindLeftUnclaimedHasItsLeftWorkFoldersRemovedAtOnce) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    const QString kind = QStringLiteral("setup");
    os::WorkFolder ownLive;
    ASSERT_TRUE(ownLive.make(folder, kind, nullptr, os::WorkFolder::LeftOnes::Removed,
                             os::Leaving::Unclaimed));
    const QString othersLive =
        leftByAnother(folder, QStringLiteral(".vesk-setup-00000000000000a1"));
    const int othersClaim = claimAsAnother(othersLive);
    ASSERT_GE(othersClaim, 0);
    const QString left = leftByAnother(folder, QStringLiteral(".vesk-setup-00000000000000a2"));
    const QString empty = folder + QStringLiteral("/.vesk-setup-00000000000000a3");
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_TRUE(os::removeLeftWorkFiles(folder, kind, os::Leaving::Unclaimed));
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_FALSE(QFileInfo::exists(empty));
    EXPECT_TRUE(QFileInfo::exists(ownLive.path() + QStringLiteral("/.vesk-claim")));
    EXPECT_TRUE(QFileInfo::exists(othersLive + QStringLiteral("/file.xlsx")));
    ::close(othersClaim);
    EXPECT_TRUE(os::removeLeftWorkFiles(folder, kind, os::Leaving::Unclaimed));
    EXPECT_FALSE(QFileInfo::exists(othersLive));
}

TEST(WorkFilesTest, AWorkFolderGoesWithItsObjectUnlessItWasLetGoOrTookItsTargetsPlace) {
    QTemporaryDir dir;
    QString removed;
    {
        os::WorkFile work;
        ASSERT_TRUE(work.make(dir.path(), QStringLiteral("save"), QStringLiteral(".ini"), nullptr));
        EXPECT_TRUE(os::isInWorkFolder(work.path()));
        makeFile(work.path());
        removed = QFileInfo(work.path()).absolutePath();
    }
    EXPECT_FALSE(QFileInfo::exists(removed));

    os::WorkFolder placed;
    ASSERT_TRUE(placed.make(dir.path(), QStringLiteral("move"), nullptr));
    makeFile(placed.path() + QStringLiteral("/program"));
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_EQ(placed.renameTo(target, nullptr), claim::Renamed::Yes);
    EXPECT_EQ(placed.path(), target);
    EXPECT_EQ(placed.placed(), 0);
    EXPECT_EQ(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("program")});
    EXPECT_FALSE(os::isInWorkFolder(target));
}

TEST(WorkFilesTest, TheEmptyReservationAFileOfAWorkFolderLeftGoesWithIt) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    // A user's empty file of that name from before the work file is no reservation of it;
    // a file with content under the name is the finished file of someone.
    struct Case {
        const char* what;
        QByteArray bytes;
        qint64 madeSecondsBefore;
        bool removed;
    };
    const Case cases[] = {
        {"empty reservation", "", 0, true},
        {"whole file", "whole", 0, false},
        {"older empty file", "", 3600, false},
    };
    for (const Case& c : cases) {
        const QString reserved = folder + QStringLiteral("/Day list.xlsx");
        os::WorkFolder work;
        ASSERT_TRUE(work.make(folder, QStringLiteral("export"), nullptr));
        const QString marked = os::workPathReserving(work.path() + QStringLiteral("/file.xlsx"),
                                                     QStringLiteral("Day list.xlsx"));
        EXPECT_TRUE(marked.endsWith(QStringLiteral(".xlsx")));
        EXPECT_NE(marked, work.path() + QStringLiteral("/file.xlsx"));
        makeFile(marked);
        makeFile(reserved, c.bytes, c.madeSecondsBefore);
        work.letGo();
        EXPECT_TRUE(os::removeLeftWorkFiles(folder, QStringLiteral("export"))) << c.what;
        EXPECT_FALSE(QFileInfo::exists(marked)) << c.what;
        EXPECT_EQ(QFileInfo::exists(reserved), !c.removed) << c.what;
        QFile::remove(reserved);
    }
}

// A work folder that every try fails to make tells the error of the last try, not a name taken.
TEST(WorkFilesTest, AWorkFolderThatCantBeMadeTellsWhy) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // The folder goes each time between the work folder and its claim file.
    share.failCallWith(ENOENT, SimulatedShare::Call::Create, QStringLiteral("*/.vesk-claim"), 1,
                       1000);
    os::WorkFolder work;
    os::FileFailure failure;
    EXPECT_FALSE(work.make(share.path(QString()), QStringLiteral("export"), &failure));
    EXPECT_EQ(failure.path, share.path(QString()));
    EXPECT_EQ(failure.reason, QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(QDir(share.path(QString()))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}

}  // namespace

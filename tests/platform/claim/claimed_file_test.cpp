#include "platform/claim/claimed_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/claim/work_file_list.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace {

// Whether another open file description can take the claim of path now.
bool claimableElsewhere(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool claimable = claim::take(fd) == claim::Claim::Held;
    ::close(fd);
    return claimable;
}

TEST(ClaimedFileTest, AFileIsHeldFromItsMakingUntilItIsLetGoAndThenTakenOver) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("work"));
    claim::ClaimedFile made;
    int error = 0;
    ASSERT_EQ(made.make(path, {path}, &error), claim::ClaimedFile::Made::Claimed);
    EXPECT_EQ(claim::ClaimedFile().make(path, {path}, &error), claim::ClaimedFile::Made::Taken);
    EXPECT_TRUE(claim::claimedHere(path));
    EXPECT_FALSE(claimableElsewhere(path));
    claim::ClaimedFile other;
    EXPECT_EQ(other.takeOver(path, &error), claim::Claim::HeldElsewhere);
    const auto neverRemoved = [] {
        ADD_FAILURE() << "removed while it is held";
        return true;
    };
    EXPECT_TRUE(claim::removeUnclaimed(path, neverRemoved));

    made.letGo(true);
    EXPECT_FALSE(claim::claimedHere(path));
    EXPECT_EQ(other.takeOver(path, &error), claim::Claim::Held);
    EXPECT_FALSE(claimableElsewhere(path));
    other.letGo(false);
    EXPECT_TRUE(claim::removeUnclaimed(path, [&path] { return QFile::remove(path); }));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(other.takeOver(path, &error), claim::Claim::Failed);
    EXPECT_EQ(error, ENOENT);
}

// The list of what unclaimed work files leave, in a local data folder of the test's own.
class WorkFileListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", previous_); }

    QTemporaryDir data_;
    QByteArray previous_;
};

constexpr const char* kUnclaimedPathVariable = "VESK_TEST_UNCLAIMED_PATH";
constexpr const char* kRemovesItVariable = "VESK_TEST_UNCLAIMED_REMOVED";

// A run of the program that makes a file unclaimed on a file system without locks, with a file
// beside it, and ends: leaving both, or having removed its file (its work done).
TEST(UnclaimedMakerProcess, MakesItsFileAndEnds) {
    const QString path = qEnvironmentVariable(kUnclaimedPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a run that makes an unclaimed file";
    claim::ClaimedFile file;
    int error = 0;
    ASSERT_EQ(file.make(path, {path, path + "-journal"}, &error),
              claim::ClaimedFile::Made::Unclaimed);
    if (qEnvironmentVariableIsSet(kRemovesItVariable)) {
        QFile::remove(path);
        file.letGo(true);
    } else {
        QFile(path + "-journal").open(QIODevice::WriteOnly);
    }
}

TEST_F(WorkFileListTest, AClaimThatFailsLeavesNothingAndAFileSystemWithoutLocksIsNoted) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString path = share.path(QStringLiteral("work"));
    const QString beside = path + QStringLiteral("-journal");

    // One lock call that the share fails: the file goes at once, and nothing is noted.
    share.failCall(SimulatedShare::Call::Lock, QStringLiteral("work"), 1);
    int error = 0;
    {
        claim::ClaimedFile file;
        EXPECT_EQ(file.make(path, {path}, &error), claim::ClaimedFile::Made::Failed);
        EXPECT_EQ(error, EIO);
        EXPECT_FALSE(file.isOpen());
    }
    share.clearCallRules();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(QDir(data_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A share without locks: made unclaimed and noted; a sweep never takes it, and a start
    // while the run that made it goes on leaves it.
    share.offerLocks(false);
    {
        claim::ClaimedFile file;
        EXPECT_EQ(file.make(path, {path, beside}, &error), claim::ClaimedFile::Made::Unclaimed);
        QFile(beside).open(QIODevice::WriteOnly);
        EXPECT_TRUE(claim::removeUnclaimed(path, [] {
            ADD_FAILURE() << "removed where nothing can be claimed";
            return true;
        }));
        claim::removeListedWorkFiles();
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_TRUE(QFile::exists(beside));
        QFile::remove(path);
        QFile::remove(beside);
        file.letGo(true);
    }

    // Once the run that left it has ended, a start of the computer removes what it left; one
    // whose work removed it was forgotten, and a file of that name later is none of it.
    for (const bool removedByItsWork : {false, true}) {
        SCOPED_TRACE(removedByItsWork ? "removed by its work" : "left");
        TestProcess run(QStringLiteral("UnclaimedMakerProcess.MakesItsFileAndEnds"));
        run.setVariable(kUnclaimedPathVariable, path);
        if (removedByItsWork)
            run.setVariable(kRemovesItVariable, QStringLiteral("1"));
        ASSERT_TRUE(run.start());
        ASSERT_TRUE(run.passes());
        if (removedByItsWork)
            QFile(path).open(QIODevice::WriteOnly);
        else
            ASSERT_TRUE(QFile::exists(beside));
        claim::removeListedWorkFiles();
        EXPECT_EQ(QFile::exists(path), removedByItsWork);
        EXPECT_FALSE(QFile::exists(beside));
        QFile::remove(path);
    }
}

}  // namespace

#include "platform/db/file/login_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

using Sign = LoginSigns::Sign;

constexpr const char* kPathVariable = "VESK_TEST_LOGIN_DATABASE";
constexpr const char* kSlotVariable = "VESK_TEST_LOGIN_SLOT";
constexpr const char* kReachVariable = "VESK_TEST_LOGIN_REACHES";
constexpr const char* kHeldVariable = "VESK_TEST_LOGIN_HELD";

// A program that logged in to the database with a slot: it holds its lock until it is killed.
TEST(LoginLockProcess, HoldsItsSlotUntilKilled) {
    if (qEnvironmentVariable(kPathVariable).isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    LoginLock lock;
    lock.take(qEnvironmentVariable(kPathVariable), qEnvironmentVariable(kSlotVariable).toLongLong(),
              qEnvironmentVariable(kReachVariable) == QLatin1String("1"));
    ASSERT_TRUE(lock.held());
    touch(qEnvironmentVariable(kHeldVariable));
    waitFor(qEnvironmentVariable(kHeldVariable) + QStringLiteral(".never"), 600000);
}

// A second process holding `slot` of the logins beside `path`.
class Holder {
  public:
    Holder(const QString& path, qint64 slot, bool reachesOthers)
        : process_(QStringLiteral("LoginLockProcess.HoldsItsSlotUntilKilled")) {
        held_ = sync_.filePath(QStringLiteral("held"));
        process_.setVariable(kPathVariable, path);
        process_.setVariable(kSlotVariable, QString::number(slot));
        process_.setVariable(kReachVariable, reachesOthers ? "1" : "0");
        process_.setVariable(kHeldVariable, held_);
        EXPECT_TRUE(process_.start());
        waitFor(held_);
    }
    ::testing::AssertionResult kill() { return process_.kill(); }

  private:
    QTemporaryDir sync_;
    QString held_;
    TestProcess process_;
};

// Waits until the lock of `slot` is no longer held, as a file system gives a killed process's
// lock up once its files are closed; what it says then.
Sign afterItsEnd(LoginSigns& signs, qint64 slot) {
    QElapsedTimer waited;
    waited.start();
    Sign sign = signs.of(slot);
    while (sign == Sign::Works && waited.elapsed() < 30000) {
        QThread::msleep(1);
        sign = signs.of(slot);
    }
    return sign;
}

// A slot's lock is held while any program that logged in with it runs (two may share one);
// once the last is killed it reads as ended where its login noted a lock others can test, and
// as unknown where it noted one they can't, or noted nothing. This process's own login is no
// other's. A check that can't test locks knows nothing.
TEST(LoginLock, TellsARunningLoginFromOneThatEnded) {
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    LoginLock own;
    EXPECT_TRUE(own.take(path, 5, true));
    auto first = std::make_unique<Holder>(path, 3, true);
    auto second = std::make_unique<Holder>(path, 3, true);
    auto seventh = std::make_unique<Holder>(path, 7, true);
    auto untested = std::make_unique<Holder>(path, 9, false);
    LoginSigns signs(path, true);
    EXPECT_EQ(signs.held(), (QList<qint64>{3, 7, 9}));
    for (const qint64 slot : {3, 5, 7, 9})
        EXPECT_EQ(signs.of(slot), Sign::Works) << slot;
    EXPECT_EQ(signs.of(11), Sign::Unknown);

    ASSERT_TRUE(first->kill());
    EXPECT_EQ(signs.of(3), Sign::Works);
    ASSERT_TRUE(second->kill());
    EXPECT_EQ(afterItsEnd(signs, 3), Sign::Ended);
    ASSERT_TRUE(seventh->kill());
    EXPECT_EQ(afterItsEnd(signs, 7), Sign::Ended);
    ASSERT_TRUE(untested->kill());
    EXPECT_EQ(afterItsEnd(signs, 9), Sign::Unknown);
    own.release();
    EXPECT_EQ(signs.of(5), Sign::Ended);
    EXPECT_TRUE(signs.held().isEmpty());
    EXPECT_TRUE(signs.testable());

    LoginLock again;
    EXPECT_TRUE(again.take(path, 5, true));
    LoginSigns blind(path, false);
    EXPECT_FALSE(blind.testable());
    EXPECT_EQ(blind.of(5), Sign::Unknown);
    EXPECT_TRUE(blind.held().isEmpty());
}

// A lock over several slots is no login's: the slots can't be told apart, and the locks count as
// untestable rather than as any one workstation's.
TEST(LoginLock, ALockOverSeveralSlotsLeavesTheLoginsUntested) {
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    LoginLock login;
    ASSERT_TRUE(login.take(path, 2, true));
    login.release();
    const int fd = ::open(QFile::encodeName(LoginLock::fileOf(path)).constData(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock wide = {};
    wide.l_type = F_RDLCK;
    wide.l_whence = SEEK_SET;
    wide.l_start = LoginLock::kLoginRegion;
    wide.l_len = 100;
    ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &wide), 0);
    LoginSigns signs(path, true);
    EXPECT_TRUE(signs.held().isEmpty());
    EXPECT_FALSE(signs.testable());
    EXPECT_EQ(signs.of(2), Sign::Unknown);
    ::close(fd);
}

// Through the simulated share: a killed program's lock is free once the share has dropped it,
// although the share's own library still names it (it keeps the locks it granted until their
// owner unlocks them, which a description closed without an unlock never does). A share that
// refuses every lock leaves the logins untested.
TEST(LoginLockOnAShare, AKilledProgramsLockIsFreeAndRefusedLocksAreUntested) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    auto holder = std::make_unique<Holder>(path, 4, true);
    LoginSigns signs(path, true);
    EXPECT_EQ(signs.of(4), Sign::Works);
    EXPECT_EQ(signs.held(), QList<qint64>{4});
    ASSERT_TRUE(holder->kill());
    EXPECT_EQ(afterItsEnd(signs, 4), Sign::Ended);
    EXPECT_TRUE(signs.held().isEmpty());

    share.offerLocks(false);
    LoginLock refused;
    EXPECT_FALSE(refused.take(path, 6, true));
    LoginSigns untested(path, true);
    EXPECT_EQ(untested.of(6), Sign::Unknown);
    EXPECT_FALSE(untested.testable());
}

}  // namespace
}  // namespace db::testing

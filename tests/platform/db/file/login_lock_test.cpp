#include "platform/db/file/login_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <utility>

#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/open_descriptors.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

using Sign = LoginSigns::Sign;

constexpr const char* kPathVariable = "VESK_TEST_LOGIN_DATABASE";
constexpr const char* kSlotVariable = "VESK_TEST_LOGIN_SLOT";
constexpr const char* kReachVariable = "VESK_TEST_LOGIN_REACHES";
constexpr const char* kSyncVariable = "VESK_TEST_LOGIN_SYNC";
// The moment of the logins of the tests, as a row holds it.
constexpr vb::OleDate kLogin = 46000.5;

// A program that logged in to the database with a slot: it holds its lock until it is killed,
// and does what the test orders meanwhile: it loses its locks as a share that dropped them
// ("lose"), has its descriptor closed under it ("close"), or keeps its lock as at a refresh
// tick ("keep").
TEST(LoginLockProcess, HoldsItsSlotUntilKilled) {
    const QString sync = qEnvironmentVariable(kSyncVariable);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    const QString path = qEnvironmentVariable(kPathVariable);
    LoginLock lock;
    lock.take(path, qEnvironmentVariable(kSlotVariable).toLongLong(), kLogin,
              qEnvironmentVariable(kReachVariable) == QLatin1String("1"));
    ASSERT_TRUE(lock.held());
    touch(sync + QStringLiteral("/held"));
    for (int step = 1;; ++step) {
        const QString order = sync + QStringLiteral("/order-%1").arg(step);
        waitFor(order, 600000);
        QFile file(order);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray action = file.readAll();
        if (action == "lose")
            loseLocksOn(LoginLock::fileOf(path));
        else if (action == "close")
            closeDescriptorsOf(LoginLock::fileOf(path));
        else if (action == "keep")
            lock.keep();
        touch(sync + QStringLiteral("/done-%1").arg(step));
    }
}

// A second process holding `slot` of the logins beside `path`.
class Holder {
  public:
    Holder(const QString& path, qint64 slot, bool reachesOthers)
        : process_(QStringLiteral("LoginLockProcess.HoldsItsSlotUntilKilled")) {
        process_.setVariable(kPathVariable, path);
        process_.setVariable(kSlotVariable, QString::number(slot));
        process_.setVariable(kReachVariable, reachesOthers ? "1" : "0");
        process_.setVariable(kSyncVariable, sync_.path());
        EXPECT_TRUE(process_.start());
        waitFor(sync_.filePath(QStringLiteral("held")));
    }
    // Has it do `action` and waits until it has.
    void order(const char* action) {
        ++orders_;
        QFile file(sync_.filePath(QStringLiteral("order-%1.part").arg(orders_)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(action);
        file.close();
        ASSERT_TRUE(file.rename(sync_.filePath(QStringLiteral("order-%1").arg(orders_))));
        waitFor(sync_.filePath(QStringLiteral("done-%1").arg(orders_)));
    }
    ::testing::AssertionResult kill() { return process_.kill(); }

  private:
    QTemporaryDir sync_;
    TestProcess process_;
    int orders_ = 0;
};

// Waits until the lock of `slot` is no longer held, as a file system gives a killed process's
// lock up once its files are closed; what it says then of the tests' login.
Sign afterItsEnd(LoginSigns& signs, qint64 slot) {
    QElapsedTimer waited;
    waited.start();
    Sign sign = signs.of(slot, kLogin);
    while (sign == Sign::Works && waited.elapsed() < 30000) {
        QThread::msleep(1);
        sign = signs.of(slot, kLogin);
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
    EXPECT_TRUE(own.take(path, 5, kLogin, true));
    auto first = std::make_unique<Holder>(path, 3, true);
    auto second = std::make_unique<Holder>(path, 3, true);
    auto seventh = std::make_unique<Holder>(path, 7, true);
    auto untested = std::make_unique<Holder>(path, 9, false);
    LoginSigns signs(path, true);
    EXPECT_EQ(signs.held(), (QList<qint64>{3, 7, 9}));
    for (const qint64 slot : {3, 7, 9})
        EXPECT_EQ(signs.of(slot, kLogin), Sign::Works) << slot;
    EXPECT_EQ(signs.of(5, kLogin), Sign::Own);
    EXPECT_EQ(signs.of(11, kLogin), Sign::Unknown);

    ASSERT_TRUE(first->kill());
    EXPECT_EQ(signs.of(3, kLogin), Sign::Works);
    ASSERT_TRUE(second->kill());
    EXPECT_EQ(afterItsEnd(signs, 3), Sign::Ended);
    ASSERT_TRUE(seventh->kill());
    EXPECT_EQ(afterItsEnd(signs, 7), Sign::Ended);
    ASSERT_TRUE(untested->kill());
    EXPECT_EQ(afterItsEnd(signs, 9), Sign::Unknown);
    own.release();
    EXPECT_EQ(signs.of(5, kLogin), Sign::Ended);
    EXPECT_TRUE(signs.held().isEmpty());
    EXPECT_TRUE(signs.testable());

    LoginLock again;
    EXPECT_TRUE(again.take(path, 5, kLogin, true));
    LoginSigns blind(path, false);
    EXPECT_FALSE(blind.testable());
    EXPECT_EQ(blind.of(6, kLogin), Sign::Unknown);
    EXPECT_TRUE(blind.held().isEmpty());
}

// Two copies of the program under one workstation name share its slot: each tells the other,
// which works, from itself, also where the locks don't reach the other computers (the copies run
// on one computer); once the other is killed, only this one holds it.
TEST(LoginLock, CopiesThatShareASlotTellEachOtherFromThemselves) {
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    LoginLock own;
    ASSERT_TRUE(own.take(path, 5, kLogin, true));
    auto other = std::make_unique<Holder>(path, 5, true);
    for (const bool testable : {true, false}) {
        LoginSigns signs(path, testable);
        EXPECT_EQ(signs.of(5, kLogin), Sign::Works) << testable;
    }
    LoginSigns signs(path, true);
    EXPECT_EQ(signs.held(), QList<qint64>{5});
    ASSERT_TRUE(other->kill());
    QElapsedTimer waited;
    waited.start();
    while (signs.of(5, kLogin) == Sign::Works && waited.elapsed() < 30000)
        QThread::msleep(1);
    EXPECT_EQ(signs.of(5, kLogin), Sign::Own);
    EXPECT_TRUE(signs.held().isEmpty());
}

// A free lock says that its program ended only for the login its note names, noted as one that
// can be tested: a note of another login (one whose own note could not be written), of a login
// that noted its lock untestable, or in the previous version's form, leaves it unknown.
TEST(LoginLock, ANoteSpeaksOnlyForTheLoginThatWroteIt) {
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    const vb::OleDate secondLater = kLogin + vb::kOleOneSecond;
    struct Case {
        const char* what;
        vb::OleDate noted;  // the login that took the lock, 0 for none
        bool reaches;
        char previousNote;  // the previous version's note written at the slot, 0 for none
        vb::OleDate asked;
        Sign sign;
    } cases[] = {
        {"the login noted", kLogin, true, 0, kLogin, Sign::Ended},
        {"a later login of the row", kLogin, true, 0, secondLater, Sign::Unknown},
        {"a login noted untestable", kLogin, false, 0, kLogin, Sign::Unknown},
        {"the previous version's note", 0, true, 'T', kLogin, Sign::Unknown},
    };
    qint64 slot = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++slot;
        if (c.noted > 0) {
            LoginLock login;
            login.take(path, slot, c.noted, c.reaches);
        }
        if (c.previousNote != 0) {
            QFile file(LoginLock::fileOf(path));
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.seek(slot));
            file.putChar(c.previousNote);
        }
        LoginSigns signs(path, true);
        EXPECT_EQ(signs.of(slot, c.asked), c.sign);
    }
}

// A lock that the program lost while it runs (the share dropped it, its descriptor was closed
// under it, the file was removed and made anew) is free, and would read as ended, until the
// program keeps it: then it is held again, on a new descriptor where the old one is gone.
TEST(LoginLock, ALockLostIsTakenAgainWhenKept) {
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    const std::pair<const char*, std::function<void(Holder&)>> losses[] = {
        {"lost by the share", [](Holder& holder) { holder.order("lose"); }},
        {"descriptor closed", [](Holder& holder) { holder.order("close"); }},
        {"file removed, and made anew by another login",
         [&path](Holder&) {
             QFile::remove(LoginLock::fileOf(path));
             LoginLock newcomer;
             newcomer.take(path, 8, kLogin, true);
         }},
    };
    for (const auto& [what, lose] : losses) {
        SCOPED_TRACE(what);
        Holder holder(path, 4, true);
        lose(holder);
        {
            LoginSigns signs(path, true);
            EXPECT_NE(signs.of(4, kLogin), Sign::Works);
        }
        holder.order("keep");
        LoginSigns signs(path, true);
        EXPECT_EQ(signs.of(4, kLogin), Sign::Works);
        EXPECT_EQ(signs.held(), QList<qint64>{4});
        ASSERT_TRUE(holder.kill());
    }
}

// A lock over several slots is no login's: the slots can't be told apart, and the locks count as
// untestable rather than as any one workstation's.
TEST(LoginLock, ALockOverSeveralSlotsLeavesTheLoginsUntested) {
    QTemporaryDir dir(temporaryFolderTemplate());
    const QString path = dir.filePath(QStringLiteral("vesk.mdb"));
    LoginLock login;
    ASSERT_TRUE(login.take(path, 2, kLogin, true));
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
    EXPECT_EQ(signs.of(2, kLogin), Sign::Unknown);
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
    EXPECT_EQ(signs.of(4, kLogin), Sign::Works);
    EXPECT_EQ(signs.held(), QList<qint64>{4});
    ASSERT_TRUE(holder->kill());
    EXPECT_EQ(afterItsEnd(signs, 4), Sign::Ended);
    EXPECT_TRUE(signs.held().isEmpty());

    share.offerLocks(false);
    LoginLock refused;
    EXPECT_FALSE(refused.take(path, 6, kLogin, true));
    LoginSigns untested(path, true);
    EXPECT_EQ(untested.of(6, kLogin), Sign::Unknown);
    EXPECT_FALSE(untested.testable());
}

// A program whose lock the share lost, and whose share then refuses it, notes that its lock can't
// be tested: a check asks about it rather than take it for ended. Once the share grants the lock
// again, keeping it takes it and notes it testable again.
TEST(LoginLockOnAShare, ALockThatCantBeTakenAgainIsNotedUntestable) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    Holder holder(path, 4, true);
    holder.order("lose");
    share.failCallWith(ENOLCK, SimulatedShare::Call::Lock, QStringLiteral("vesk.mdb-logins"), 1,
                       1 << 30);
    holder.order("keep");
    share.clearCallRules();
    {
        LoginSigns signs(path, true);
        EXPECT_EQ(signs.of(4, kLogin), Sign::Unknown);
    }
    holder.order("keep");
    LoginSigns signs(path, true);
    EXPECT_EQ(signs.of(4, kLogin), Sign::Works);
    ASSERT_TRUE(holder.kill());
    EXPECT_EQ(afterItsEnd(signs, 4), Sign::Ended);
}

}  // namespace
}  // namespace db::testing

// The share no longer takes the release of a workstation's write lock from the descriptor it
// was taken on (a server restart leaves the descriptor stale), while the workstation keeps a
// second connection open: within moments its locks are gone all the same, another workstation
// saves, and it saves again itself.
#include <gtest/gtest.h>
#include <time.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <cstdio>

#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/db/file/system_handle.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

constexpr const char* kRefusedUnlockPath = "VESK_TEST_REFUSED_UNLOCK_DATABASE";
constexpr const char* kRefusedUnlockSync = "VESK_TEST_REFUSED_UNLOCK_SYNC";
// SQLite's lock of a writer: the pending and the reserved byte, given up together.
constexpr quint64 kWriteLockBytes = 0x40000000;
// Every save waits this long at most: well beyond the bound below, well below forever.
constexpr int kRefusedUnlockBusyTimeout = 4000;
constexpr qint64 kRefusedUnlockSavedWithin = 2'000'000;

// Microseconds of the system's monotonic clock, which all the processes share.
qint64 sharedClockMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

void saveNumbered(Database& db, int number) {
    Transaction transaction(db);
    db.execute("INSERT INTO Termine (Number) VALUES (?)", {number});
    transaction.commit();
}

// Runs only as the other workstation: once told, saves, and writes when its save ended (its
// error number, 0 when saved).
TEST(RefusedUnlockStationProcess, SavesWhenTold) {
    const QString path = qEnvironmentVariable(kRefusedUnlockPath);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of ARefusedUnlock";
    const QString sync = qEnvironmentVariable(kRefusedUnlockSync);
    Database::setBusyTimeout(kRefusedUnlockBusyTimeout);
    Database db;
    db.open(path);
    meet(sync, QStringLiteral("open"), QStringLiteral("go"));
    const int error = errorNumber([&] { saveNumbered(db, 100); });
    const qint64 ended = sharedClockMicroseconds();
    std::printf("saved %d %lld\n", error, static_cast<long long>(ended));
    std::fflush(stdout);
    EXPECT_EQ(error, 0);
}

TEST(ARefusedUnlock, OfTheWriteLockKeepsNobodyOutOnceTheShareAnswers) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    share.setDelay(500);
    QTemporaryDir sync;
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    Database::create(path);
    const auto restoreTimeout =
        qScopeGuard([timeout = Database::busyTimeout()] { Database::setBusyTimeout(timeout); });
    Database::setBusyTimeout(kRefusedUnlockBusyTimeout);
    Database db;
    db.open(path);
    db.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
    // A second connection of this workstation, idle (a second window, the SQL console).
    Database second;
    second.open(path);
    EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 0);

    TestProcess other(QStringLiteral("RefusedUnlockStationProcess.SavesWhenTold"));
    other.setVariable(kRefusedUnlockPath, path);
    other.setVariable(kRefusedUnlockSync, sync.path());
    other.setChannelMode(QProcess::ForwardedErrorChannel);
    ASSERT_TRUE(other.start());
    waitFor(sync.filePath(QStringLiteral("open")));

    // This workstation writes; the other one asks to save meanwhile and waits for it.
    int error = -1;
    qint64 refused = 0;
    {
        Transaction transaction(db);
        db.execute("INSERT INTO Termine (Number) VALUES (1)");
        touch(sync.filePath(QStringLiteral("go")));
        share.refuseUnlocksOf(kWriteLockBytes, 2);
        refused = sharedClockMicroseconds();
        error = errorNumber([&] { transaction.commit(); });
    }
    // The save is in the file: only the release of its lock was refused.
    EXPECT_EQ(error, 0);
    EXPECT_GT(share.unlocksRefused(), 0u);

    EXPECT_TRUE(other.passes(30000));
    int otherError = -1;
    long long otherEnded = 0;
    for (const QByteArray& line : other.process().readAllStandardOutput().split('\n'))
        if (std::sscanf(line.constData(), "saved %d %lld", &otherError, &otherEnded) == 2)
            break;
    EXPECT_EQ(otherError, 0);
    EXPECT_LT(otherEnded - refused, kRefusedUnlockSavedWithin);

    // This workstation saves again, on both connections.
    EXPECT_EQ(errorNumber([&] { saveNumbered(db, 2); }), 0);
    EXPECT_EQ(errorNumber([&] { saveNumbered(second, 3); }), 0);
    EXPECT_EQ(db.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 4);
}

// The other connection of the workstation reopens its handle in place where the share refuses
// the release for good; where that reopen fails, or comes back only to be read, the calls on
// that handle fail, are counted among its failed calls (a check of the file takes none of them
// for damage), and the next save is told as the network folder out of reach; once the share
// opens the file again as before, every connection saves.
TEST(ARefusedUnlock, WhoseRenewalCantReopenTheFileFailsItsCallsAsTheNetwork) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const struct {
        const char* what;
        int failedOpens;  // from the first reopen on; one: it comes back only to be read
    } reopens[] = {{"fails", 100}, {"comes back read-only", 1}};
    for (const auto& reopen : reopens) {
        SCOPED_TRACE(reopen.what);
        SimulatedShare share;
        ASSERT_TRUE(share.mounted());
        const QString path = share.path(QStringLiteral("vesk.mdb"));
        Database::create(path);
        Database db;
        db.open(path);
        db.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
        Database second;
        second.open(path);
        EXPECT_EQ(second.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(),
                  0);
        const FailedCalls before = [&] {
            FailedCalls calls;
            sqlite3_file_control(connectionOf(second).handle(), "main", kFailedCallsControl,
                                 &calls);
            return calls;
        }();
        int rule = -1;
        {
            Transaction transaction(db);
            db.execute("INSERT INTO Termine (Number) VALUES (1)");
            share.refuseUnlocksOf(kWriteLockBytes, 2);
            // The first open is that of the connection's new handle; the renewal's come after.
            rule = share.failCall(SimulatedShare::Call::Open, QStringLiteral("vesk.mdb"), 2,
                                  reopen.failedOpens);
            EXPECT_EQ(errorNumber([&] { transaction.commit(); }), 0);
        }
        ASSERT_GE(share.callsFailed(rule), 1u) << "no reopen met the failure";
        if (reopen.failedOpens > 1) {
            sqlite3* handle = connectionOf(second).handle();
            EXPECT_NE(
                sqlite3_exec(handle, "SELECT Count(*) FROM Termine", nullptr, nullptr, nullptr),
                SQLITE_OK);
            FailedCalls after;
            sqlite3_file_control(handle, "main", kFailedCallsControl, &after);
            EXPECT_GT(after.count(), before.count());
            for (Database* connection : {&db, &second})
                EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 2); }), kErrUnreachable);
        }
        share.clearCallRules();
        for (Database* connection : {&db, &second})
            EXPECT_EQ(errorNumber([&] { saveNumbered(*connection, 3); }), 0);
    }
}

}  // namespace
}  // namespace db::testing

#include "platform/db/file/write_turn.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <future>

#include "lock_waits.h"
#include "platform/db/connection.h"
#include "platform/db/open_descriptors.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

// Turns of one database file, as workstations (each connection's turn is its own, in one
// process as in several).
class WriteTurnTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_{temporaryFolderTemplate()};
    QString path_ = dir_.filePath(QStringLiteral("vesk.mdb"));
    std::atomic<bool> notInterrupted_{false};
};

TEST_F(WriteTurnTest, AWaitingWriterGetsTheTurnWhenTheOneBeforeReleasesIt) {
    WriteTurn first(path_);
    WriteTurn second(path_);
    ASSERT_TRUE(first.take(0, notInterrupted_));
    EXPECT_FALSE(second.take(0, notInterrupted_));

    std::promise<void> started;
    auto waited = std::async(std::launch::async, [&] {
        started.set_value();
        return second.take(60000, notInterrupted_);
    });
    started.get_future().wait();
    first.release();
    EXPECT_TRUE(waited.get());
    EXPECT_TRUE(second.held());
    // The turn is the second's now: the first queues behind it.
    EXPECT_FALSE(first.take(0, notInterrupted_));
}

TEST_F(WriteTurnTest, AWaitEndsWithoutTheTurnWhenTimeRunsOutOrItIsInterrupted) {
    WriteTurn holder(path_);
    ASSERT_TRUE(holder.take(0, notInterrupted_));
    struct Case {
        const char* name;
        int milliseconds;
        bool interrupted;
    };
    for (const Case& c : {Case{"time runs out", 50, false}, Case{"interrupted", 60000, true}}) {
        SCOPED_TRACE(c.name);
        WriteTurn waiting(path_);
        const std::atomic<bool> interrupted{c.interrupted};
        EXPECT_FALSE(waiting.take(c.milliseconds, interrupted));
        EXPECT_FALSE(waiting.held());
    }
    // The requests given up were withdrawn: a later one gets the turn.
    holder.release();
    WriteTurn later(path_);
    EXPECT_TRUE(later.take(60000, notInterrupted_));
}

TEST_F(WriteTurnTest, AWaitThatGaveUpTakesTheTurnLaterAgain) {
    WriteTurn holder(path_);
    WriteTurn waiting(path_);
    ASSERT_TRUE(holder.take(0, notInterrupted_));
    EXPECT_FALSE(waiting.take(20, notInterrupted_));
    holder.release();
    EXPECT_TRUE(waiting.take(60000, notInterrupted_));
}

// Each commit made in turn leaves a new mark in the file: a writer waits for the turn as long
// as the marks change, longer than it waits for a turn that is not handed on.
TEST_F(WriteTurnTest, AWriterWaitsAsLongAsTheTurnIsHandedOn) {
    struct Case {
        const char* name;
        bool handedOn;
    };
    for (const Case& c : {Case{"handed on", true}, Case{"not handed on", false}}) {
        SCOPED_TRACE(c.name);
        // A file of its own: what the process saw of one file's turn stays with it.
        const QString path = dir_.filePath(QLatin1String(c.name) + QStringLiteral(".mdb"));
        Database::create(path);
        Database marking;
        marking.open(path);
        WriteTurn holder(path);
        ASSERT_TRUE(holder.take(0, notInterrupted_));
        std::atomic<bool> gaveUp{false};
        // The commits of the holder and the ones after it, for longer than a writer waits
        // for a turn not handed on; then the turn comes free. A turn not handed on comes
        // free only once the writer gave up.
        auto others = std::async(std::launch::async, [&] {
            for (int commit = 1; commit <= (c.handedOn ? 8 : 100) && !gaveUp.load(); ++commit) {
                QThread::msleep(150);
                if (c.handedOn)
                    connectionOf(marking).exec(
                        QStringLiteral("PRAGMA user_version = %1").arg(commit));
            }
            holder.release();
        });
        WriteTurn waiting(path);
        EXPECT_EQ(waiting.take(10000, notInterrupted_), c.handedOn);
        gaveUp.store(true);
        others.get();
    }
}

// A long turn held once (a large deletion, a wait for a backup) lengthens the wait for a
// turn not handed on only up to a bound, so that a writer behind a dead holder still gives
// up well within its time and then takes the turn only when it is free.
TEST_F(WriteTurnTest, ALongTurnHeldOnceLeavesTheWaitForADeadHolderBounded) {
    Database::create(path_);
    {
        WriteTurn longTurn(path_);
        ASSERT_TRUE(longTurn.take(0, notInterrupted_));
        QThread::msleep(1300);  // a quarter of it is more than half of the waits below
        longTurn.release();
    }
    WriteTurn dead(path_);  // holds the turn and never commits
    ASSERT_TRUE(dead.take(0, notInterrupted_));
    WriteTurn waiting(path_);
    EXPECT_FALSE(waiting.take(10000, notInterrupted_));
    // Gave up on a turn not handed on: the next take asks only whether it is free, so the
    // turn that comes free after it is not taken.
    auto next =
        std::async(std::launch::async, [&] { return waiting.take(10000, notInterrupted_); });
    if (next.wait_for(std::chrono::seconds(1)) == std::future_status::timeout)
        dead.release();
    EXPECT_FALSE(next.get());
}

TEST_F(WriteTurnTest, WithoutTheFileBesideTheDatabaseNoWriterWaits) {
    const QString unreachable = dir_.filePath(QStringLiteral("missing/vesk.mdb"));
    WriteTurn turn(unreachable);
    EXPECT_FALSE(turn.take(60000, notInterrupted_));
}

// Two connections of the program: the second's transaction waits for the first's commit
// in the turn's queue and begins as soon as the first has committed.
TEST_F(WriteTurnTest, ASecondConnectionBeginsRightAfterTheFirstCommits) {
    Database::create(path_);
    Database first;
    first.open(path_);
    first.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
    Database second;
    second.open(path_);
    first.beginTrans();
    first.execute("INSERT INTO Termine (Number) VALUES (1)");
    std::promise<void> started;
    auto writes = std::async(std::launch::async, [&] {
        started.set_value();
        Transaction transaction(second);
        second.execute("INSERT INTO Termine (Number) VALUES (2)");
        transaction.commit();
    });
    started.get_future().wait();
    first.commitTrans();
    writes.get();
    EXPECT_EQ(first.openRecordset("SELECT Count(*) AS n FROM Termine").value("n").toDouble(), 2);
}

// A share that drops while a workstation holds the turn: the release it does not take ends
// with the descriptor, so the others take the turn at once when it is back, and the
// workstation takes it again, also after a take in the drop could not open the file.
TEST(ATurnOnADroppedShare, IsFreeAndTakenAgainOnceTheShareIsBack) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    Database::create(path);
    const std::atomic<bool> notInterrupted{false};
    WriteTurn turn(path);
    ASSERT_TRUE(turn.take(0, notInterrupted));
    share.fail(SimulatedShare::Fail::Eio);
    turn.release();
    EXPECT_FALSE(turn.take(0, notInterrupted));
    share.fail(SimulatedShare::Fail::Off);
    {
        WriteTurn other(path);
        EXPECT_TRUE(other.take(0, notInterrupted));
    }
    EXPECT_TRUE(turn.take(0, notInterrupted));
}

// --- a workstation killed while it holds the turn ----------------------------------------

// The other workstations are this test program run again with these variables set.
constexpr const char* kStationPathVariable = "VESK_TEST_TURN_DATABASE";
constexpr const char* kStationSyncVariable = "VESK_TEST_TURN_SYNC";

void saveNumber(Database& db, int number) {
    Transaction transaction(db);
    db.execute("INSERT INTO Termine (Number) VALUES (?)", {number});
    transaction.commit();
}

// Runs only as the workstation that dies: begins a save, says so, and waits to be killed.
TEST(TurnStationProcess, BeginsASaveAndDies) {
    const QString path = qEnvironmentVariable(kStationPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of ATurnHolderKilled";
    Database db;
    db.open(path);
    db.beginTrans();
    db.execute("INSERT INTO Termine (Number) VALUES (-1)");
    touch(qEnvironmentVariable(kStationSyncVariable) + QStringLiteral("/begun"));
    QThread::sleep(60);
}

// Runs only as a workstation that saves once after the other died, and ends.
TEST(TurnStationProcess, SavesOnceAndEnds) {
    const QString path = qEnvironmentVariable(kStationPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as a workstation of ATurnHolderKilled";
    Database db;
    db.open(path);
    saveNumber(db, 100);
}

// A share that keeps a dead client's lock on the turn's file and drops its locks on the
// database with its handles: the others save again within a second or two, and nothing of
// their waits for the dead one's turn stays behind.
TEST(ATurnHolderKilled, HoldsUpTheOthersOnlyForMomentsAndLeavesNoWaitBehind) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    share.keepLocks(true);
    QTemporaryDir sync;
    const QString path = share.path(QStringLiteral("vesk.mdb"));
    Database::create(path);
    Database db;
    db.open(path);
    db.execute("CREATE TABLE Termine (Kennummer COUNTER, Number LONG)");
    saveNumber(db, 0);  // in turn: the turn's file is open from now on
    const int turnDescriptors = descriptorsOpenOn(WriteTurn::fileOf(path));

    auto start = [&](TestProcess& station) {
        station.setVariable(kStationPathVariable, path);
        station.setVariable(kStationSyncVariable, sync.path());
        ASSERT_TRUE(station.start());
    };
    TestProcess dying(QStringLiteral("TurnStationProcess.BeginsASaveAndDies"));
    start(dying);
    waitFor(sync.filePath(QStringLiteral("begun")));
    ASSERT_TRUE(dying.kill());

    // Another workstation waits for the turn at the same time, saves, and can end.
    TestProcess other(QStringLiteral("TurnStationProcess.SavesOnceAndEnds"));
    start(other);
    QElapsedTimer otherRuns;
    otherRuns.start();
    // The wait for a turn not handed on is at most 2 s; the saves get as much again for a
    // busy machine, and a save that waits half the busy timeout (5 s) for the dead one fails.
    QElapsedTimer saving;
    saving.start();
    for (int number = 1; number <= 3; ++number) {
        saveNumber(db, number);
        ASSERT_LT(saving.elapsed(), 4000) << "save " << number;
    }
    EXPECT_EQ(threadsWaitingForALock(), 0);
    EXPECT_EQ(descriptorsOpenOn(WriteTurn::fileOf(path)), turnDescriptors);
    EXPECT_TRUE(other.passes(5000));
    EXPECT_LT(otherRuns.elapsed(), 5000);

    Recordset rs = db.openRecordset("SELECT Number FROM Termine ORDER BY Number");
    QList<int> numbers;
    for (; !rs.eof(); rs.moveNext())
        numbers << int(rs.value("Number").toDouble());
    EXPECT_EQ(numbers, (QList<int>{0, 1, 2, 3, 100}));
}

}  // namespace
}  // namespace db::testing

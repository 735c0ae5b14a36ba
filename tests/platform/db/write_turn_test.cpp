#include "platform/db/write_turn.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <atomic>
#include <future>

#include "temp_database.h"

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
    // The waits given up passed the turn on when it came: a later one gets it.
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

}  // namespace
}  // namespace db::testing

// A database on a network share that one workstation reads while another changes it: the
// pages read ahead after the other's commit are the committed ones, also around the
// reader's own commits, and for a workstation that writes in turn with the other.
#include <QTemporaryDir>

#include "amounts_on_share.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "support/test_process.h"

namespace db::testing {
namespace {

// The other workstation is this test program run again with these variables set.
constexpr const char* kOtherPathVariable = "VESK_TEST_PREFETCH_DATABASE";
constexpr const char* kOtherSyncVariable = "VESK_TEST_PREFETCH_SYNC";
constexpr int kRows = 1500;
constexpr int kRounds = 5;
constexpr int kShareDelayMicroseconds = 1000;

QString word(const QString& sync, const char* what, int round) {
    return QStringLiteral("%1/%2-%3").arg(sync, QLatin1String(what)).arg(round);
}

// In the other workstation's process: opens the test's database and gives the folder of
// the barrier's files; elsewhere gives nothing.
QString openAsOther(Database& db) {
    const QString path = qEnvironmentVariable(kOtherPathVariable);
    if (path.isEmpty())
        return QString();
    db.open(path);
    return qEnvironmentVariable(kOtherSyncVariable);
}

// Runs only as the other workstation of the test below: each round, once the reader has
// read, gives every row the round's amount in one transaction.
TEST(PrefetchWorkstationProcess, ChangesEveryRowEachRound) {
    Database db;
    const QString sync = openAsOther(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the second process of PagesReadAhead";
    for (int round = 1; round <= kRounds; ++round) {
        waitFor(word(sync, "read", round - 1));
        db.execute("UPDATE Amounts SET Amount = ?", {round});
        touch(word(sync, "changed", round));
    }
}

// Runs only as the other workstation of the second test below: each round, once the
// test's workstation has written, adds one to every row.
TEST(PrefetchWorkstationProcess, AddsOneToEveryRowInTurn) {
    Database db;
    const QString sync = openAsOther(db);
    if (sync.isEmpty())
        GTEST_SKIP() << "runs as the second process of PagesReadAhead";
    for (int round = 0; round < kRounds; ++round) {
        waitFor(word(sync, "mine", round));
        db.execute("UPDATE Amounts SET Amount = Amount + 1");
        touch(word(sync, "added", round));
    }
}

class PagesReadAhead : public AmountsOnShareTest<> {
  protected:
    PagesReadAhead() : AmountsOnShareTest(kRows, kShareDelayMicroseconds) {}

    void startOther(TestProcess& other) {
        other.setVariable(kOtherPathVariable, path_);
        other.setVariable(kOtherSyncVariable, sync_.path());
        ASSERT_TRUE(other.start());
    }
};

TEST_F(PagesReadAhead, AreThoseTheOtherWorkstationCommitted) {
    TestProcess other(QStringLiteral("PrefetchWorkstationProcess.ChangesEveryRowEachRound"));
    startOther(other);

    for (int round = 0; round < kRounds; ++round) {
        EXPECT_EQ(total(), double(round) * kRows) << "round " << round;
        // Now and then a commit of this workstation between the other's.
        if (round % 2 == 1)
            db_.execute("UPDATE Amounts SET Note = ? WHERE Kennummer = ?",
                        {QStringLiteral("read in round %1").arg(round), round + 1});
        touch(word(sync_.path(), "read", round));
        waitFor(word(sync_.path(), "changed", round + 1));
    }
    EXPECT_EQ(total(), double(kRounds) * kRows);
    EXPECT_TRUE(other.passes(60000));
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

// Each writes in turn after the other's commit: the pages its update reads ahead must hold
// the other's additions, or some would be lost.
TEST_F(PagesReadAhead, BeforeAnUpdateAreThoseTheOtherWorkstationCommitted) {
    TestProcess other(QStringLiteral("PrefetchWorkstationProcess.AddsOneToEveryRowInTurn"));
    startOther(other);

    for (int round = 0; round < kRounds; ++round) {
        db_.execute("UPDATE Amounts SET Amount = Amount + 1");
        touch(word(sync_.path(), "mine", round));
        waitFor(word(sync_.path(), "added", round));
    }
    EXPECT_EQ(total(), 2.0 * kRounds * kRows);
    EXPECT_TRUE(other.passes(60000));
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

}  // namespace
}  // namespace db::testing

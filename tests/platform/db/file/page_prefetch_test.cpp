// A database on a network share that one workstation reads while another changes it: the
// pages read ahead after the other's commit are the committed ones, also around the
// reader's own commits, and for a workstation that writes in turn with the other.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "amounts_on_share.h"
#include "platform/db/temp_database.h"
#include "support/file_barrier.h"
#include "support/simulated_share.h"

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

    void startOther(QProcess& other, const char* test) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kOtherPathVariable, path_);
        environment.insert(kOtherSyncVariable, sync_.path());
        other.setProcessEnvironment(environment);
        other.setProcessChannelMode(QProcess::ForwardedChannels);
        other.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=PrefetchWorkstationProcess.") + QLatin1String(test)});
        ASSERT_TRUE(other.waitForStarted());
    }
};

TEST_F(PagesReadAhead, AreThoseTheOtherWorkstationCommitted) {
    QProcess other;
    startOther(other, "ChangesEveryRowEachRound");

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
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

// Each writes in turn after the other's commit: the pages its update reads ahead must hold
// the other's additions, or some would be lost.
TEST_F(PagesReadAhead, BeforeAnUpdateAreThoseTheOtherWorkstationCommitted) {
    QProcess other;
    startOther(other, "AddsOneToEveryRowInTurn");

    for (int round = 0; round < kRounds; ++round) {
        db_.execute("UPDATE Amounts SET Amount = Amount + 1");
        touch(word(sync_.path(), "mine", round));
        waitFor(word(sync_.path(), "added", round));
    }
    EXPECT_EQ(total(), 2.0 * kRounds * kRows);
    ASSERT_TRUE(other.waitForFinished(60000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

}  // namespace
}  // namespace db::testing

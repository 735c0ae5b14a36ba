// A database on a network share that one workstation reads while another changes it: the
// pages read ahead after the other's commit are the committed ones, also around the
// reader's own commits.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "support/file_barrier.h"
#include "support/simulated_share.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// The other workstation is this test program run again with these variables set.
constexpr const char* kOtherPathVariable = "VESK_TEST_PREFETCH_DATABASE";
constexpr const char* kOtherSyncVariable = "VESK_TEST_PREFETCH_SYNC";
constexpr int kRows = 1500;  // with their notes some thirty pages
constexpr int kRounds = 5;
constexpr int kShareDelayMicroseconds = 1000;

QString word(const QString& sync, const char* what, int round) {
    return QStringLiteral("%1/%2-%3").arg(sync, QLatin1String(what)).arg(round);
}

// Runs only as the other workstation of the test below: each round, once the reader has
// read, gives every row the round's amount in one transaction.
TEST(PrefetchOtherWorkstation, ChangesEveryRowEachRound) {
    const QString path = qEnvironmentVariable(kOtherPathVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of PagesReadAhead";
    const QString sync = qEnvironmentVariable(kOtherSyncVariable);
    Database db;
    db.open(path);
    for (int round = 1; round <= kRounds; ++round) {
        waitFor(word(sync, "read", round - 1));
        db.execute("UPDATE Amounts SET Amount = ?", {round});
        touch(word(sync, "changed", round));
    }
}

class PagesReadAhead : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(share_.mounted());
        ASSERT_TRUE(sync_.isValid());
        path_ = share_.path(QStringLiteral("vesk.mdb"));
        Database::create(path_);
        db_.open(path_);
        db_.execute("CREATE TABLE Amounts (Kennummer COUNTER, Amount LONG, Note TEXT(200))");
        Transaction transaction(db_);
        for (int i = 0; i < kRows; ++i)
            db_.execute("INSERT INTO Amounts (Amount, Note) VALUES (0, ?)",
                        {QString(200, QLatin1Char('a' + i % 26))});
        transaction.commit();
        // Reads slow enough to be read ahead.
        share_.setDelay(kShareDelayMicroseconds);
    }

    double total() {
        return db_
            .openRecordset("SELECT Sum(Amount) AS total FROM Amounts", RecordsetType::ForwardOnly)
            .value("total")
            .toDouble();
    }

    SimulatedShare share_;
    QTemporaryDir sync_;
    QString path_;
    Database db_;
};

TEST_F(PagesReadAhead, AreThoseTheOtherWorkstationCommitted) {
    QProcess other;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kOtherPathVariable, path_);
    environment.insert(kOtherSyncVariable, sync_.path());
    other.setProcessEnvironment(environment);
    other.setProcessChannelMode(QProcess::ForwardedChannels);
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=PrefetchOtherWorkstation.ChangesEveryRowEachRound"});
    ASSERT_TRUE(other.waitForStarted());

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

}  // namespace
}  // namespace db::testing

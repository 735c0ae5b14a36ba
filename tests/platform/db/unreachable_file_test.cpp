// A database on a network share that drops for a moment: reads and writes in that moment
// fail with their own error, not as a replaced file, and the connection goes on by itself
// once the share answers again.
#include <QFile>

#include "support/simulated_share.h"
#include "temp_database.h"

namespace db::testing {
namespace {

class UnreachableFile : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        ASSERT_TRUE(share_.mounted());
        path_ = share_.path(QStringLiteral("vesk.mdb"));
        Database::create(path_);
        db_.open(path_);
        db_.execute("CREATE TABLE Notizen (Text TEXT(20))");
        db_.execute("INSERT INTO Notizen (Text) VALUES ('old')");
    }

    int rows() {
        return int(db_.openRecordset("SELECT Count(*) AS n FROM Notizen", RecordsetType::Snapshot)
                       .value("n")
                       .toDouble());
    }

    SimulatedShare share_;
    QString path_;
    Database db_;
};

TEST_F(UnreachableFile, AReadInTheDropFailsAsUnreachableAndTheNextOneReads) {
    share_.fail(SimulatedShare::Fail::Eio);
    try {
        rows();
        ADD_FAILURE() << "a read of an unreachable file succeeded";
    } catch (const DbError& error) {
        EXPECT_EQ(error.number(), kErrUnreachable);
        EXPECT_TRUE(error.text().contains(path_)) << error.text().toStdString();
    }
    share_.fail(SimulatedShare::Fail::Off);
    EXPECT_EQ(rows(), 1);
}

// An open in the drop is told as the file out of reach, never as a file that is not there.
TEST_F(UnreachableFile, AnOpenInTheDropFailsAsUnreachableAndTheNextOneOpens) {
    share_.fail(SimulatedShare::Fail::Eio);
    Database other;
    EXPECT_EQ(errorNumber([&] { other.open(path_); }), kErrUnreachable);
    share_.fail(SimulatedShare::Fail::Off);
    EXPECT_EQ(errorNumber([&] { other.open(path_); }), 0);
}

TEST_F(UnreachableFile, ACommitInTheDropIsReportedAndNothingOfItIsSaved) {
    // Cases: the share drops before the commit, and in the middle of the transaction.
    for (const bool beforeCommit : {true, false}) {
        SCOPED_TRACE(beforeCommit ? "before the commit" : "in the transaction");
        db_.beginTrans();
        if (!beforeCommit)
            share_.fail(SimulatedShare::Fail::Eio);
        const int inserted = errorNumber([&] {
            db_.execute("INSERT INTO Notizen (Text) VALUES ('lost')");
            share_.fail(SimulatedShare::Fail::Eio);
            db_.commitTrans();
        });
        EXPECT_EQ(inserted, kErrUnreachable);
        db_.rollback();
        EXPECT_EQ(errorNumber([&] { rows(); }), kErrUnreachable);
        share_.fail(SimulatedShare::Fail::Off);
        EXPECT_EQ(rows(), 1);
        db_.execute("INSERT INTO Notizen (Text) VALUES ('saved')");
        db_.execute("DELETE FROM Notizen WHERE Text = 'saved'");
        EXPECT_FALSE(QFile::exists(share_.backingPath(QStringLiteral("vesk.mdb-journal"))));
    }
}

}  // namespace
}  // namespace db::testing

// A transaction that the engine fails (here: the file reaches its page limit) commits
// nothing, and no later statement runs - let alone commits on its own - until it is rolled
// back.
#include "platform/db/connection.h"
#include "temp_database.h"

namespace db::testing {
namespace {

int rowsOf(Database& db) {
    return int(db.openRecordset("SELECT Count(*) AS n FROM Notizen", RecordsetType::ForwardOnly)
                   .value("n")
                   .toDouble());
}

TEST_F(TempDatabase, AFullFileFailsTheTransactionUntilItIsRolledBack) {
    db_.execute("CREATE TABLE Notizen (Kennummer COUNTER, Text MEMO)");
    db_.execute("INSERT INTO Notizen (Text) VALUES ('before')");
    Connection& connection = connectionOf(db_);
    const qint64 pages = connection.scalar(QStringLiteral("PRAGMA page_count")).integer;
    connection.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 4));

    db_.beginTrans();
    const QString page(3000, QLatin1Char('x'));
    int error = 0;
    for (int i = 0; i < 100 && error == 0; ++i)
        error = errorNumber([&] { db_.execute("INSERT INTO Notizen (Text) VALUES (?)", {page}); });
    ASSERT_NE(error, 0) << "the file never filled up";

    // Every statement raises now, reads included, and so does the commit.
    EXPECT_EQ(errorNumber([&] { db_.execute("INSERT INTO Notizen (Text) VALUES ('small')"); }),
              kErrTransactionFailed);
    EXPECT_EQ(errorNumber([&] { rowsOf(db_); }), kErrTransactionFailed);
    EXPECT_EQ(errorNumber([&] { db_.commitTrans(); }), kErrTransactionFailed);
    EXPECT_EQ(db_.transactionLevel(), 1);

    db_.rollback();
    EXPECT_EQ(db_.transactionLevel(), 0);
    EXPECT_EQ(rowsOf(db_), 1);
    Database other = otherConnection();
    EXPECT_EQ(rowsOf(other), 1);

    // With room again the connection works as before.
    connection.exec(QStringLiteral("PRAGMA max_page_count = 1000000"));
    {
        Transaction transaction(db_);
        db_.execute("INSERT INTO Notizen (Text) VALUES ('after')");
        transaction.commit();
    }
    EXPECT_EQ(rowsOf(other), 2);
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

TEST_F(TempDatabase, AFailedInnerLevelEndsTheWholeTransaction) {
    db_.execute("CREATE TABLE Notizen (Kennummer COUNTER, Text MEMO)");
    Connection& connection = connectionOf(db_);
    const qint64 pages = connection.scalar(QStringLiteral("PRAGMA page_count")).integer;
    connection.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 4));
    db_.beginTrans();
    db_.execute("INSERT INTO Notizen (Text) VALUES ('outer')");
    db_.beginTrans();
    const QString page(3000, QLatin1Char('x'));
    int error = 0;
    for (int i = 0; i < 100 && error == 0; ++i)
        error = errorNumber([&] { db_.execute("INSERT INTO Notizen (Text) VALUES (?)", {page}); });
    ASSERT_NE(error, 0);
    db_.rollback();  // the inner level
    EXPECT_EQ(errorNumber([&] { db_.commitTrans(); }), kErrTransactionFailed);
    db_.rollback();
    connection.exec(QStringLiteral("PRAGMA max_page_count = 1000000"));
    EXPECT_EQ(rowsOf(db_), 0);
}

}  // namespace
}  // namespace db::testing

// A database file deleted, renamed or replaced under an open connection (a restore, a
// rename, rm): the connection says so instead of showing old data and losing writes, and
// opens the file at its path again once there is one.
#include <QFile>
#include <cstdio>

#include "temp_database.h"

namespace db::testing {
namespace {

class MovedFile : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute("CREATE TABLE Notizen (Text TEXT(20))");
        db_.execute("INSERT INTO Notizen (Text) VALUES ('old')");
    }

    QString text(Database& db) {
        return db.openRecordset("SELECT Text FROM Notizen", RecordsetType::Snapshot)
            .value("Text")
            .toString();
    }

    // Another database at the same path, as a restore puts it there.
    void restoreOther(const QString& content) {
        const QString other = dir_.filePath(QStringLiteral("restored.mdb"));
        Database::create(other);
        Database restored;
        restored.open(other);
        restored.execute("CREATE TABLE Notizen (Text TEXT(20))");
        restored.execute("INSERT INTO Notizen (Text) VALUES (?)", {content});
        restored.close();
        ASSERT_EQ(
            ::rename(QFile::encodeName(other).constData(), QFile::encodeName(path_).constData()),
            0);
    }
};

TEST_F(MovedFile, AReplacedFileIsReportedAndThenRead) {
    restoreOther(QStringLiteral("restored"));
    EXPECT_EQ(errorNumber([&] { text(db_); }), kErrFileMoved);
    EXPECT_EQ(text(db_), QStringLiteral("restored"));
    db_.execute("INSERT INTO Notizen (Text) VALUES ('new')");
    Database other = otherConnection();
    EXPECT_EQ(other.openRecordset("SELECT Count(*) AS n FROM Notizen").value("n").toDouble(), 2);
}

TEST_F(MovedFile, ADeletedFileRaisesUntilOneIsThereAgain) {
    ASSERT_TRUE(QFile::remove(path_));
    EXPECT_EQ(errorNumber([&] { db_.execute("INSERT INTO Notizen (Text) VALUES ('lost')"); }),
              kErrFileMoved);
    EXPECT_EQ(errorNumber([&] { text(db_); }), kErrFileMoved);
    EXPECT_FALSE(QFile::exists(path_)) << "nothing made a new file";
    restoreOther(QStringLiteral("back"));
    EXPECT_EQ(text(db_), QStringLiteral("back"));
}

TEST_F(MovedFile, AWriteInATransactionIsNotReportedSaved) {
    db_.beginTrans();
    db_.execute("INSERT INTO Notizen (Text) VALUES ('pending')");
    const QString renamed = dir_.filePath(QStringLiteral("renamed.mdb"));
    ASSERT_TRUE(QFile::rename(path_, renamed));
    EXPECT_EQ(errorNumber([&] { db_.commitTrans(); }), kErrFileMoved);
    db_.rollback();
    EXPECT_EQ(db_.transactionLevel(), 0);
    // The renamed file holds nothing of the transaction.
    Database moved;
    moved.open(renamed);
    EXPECT_EQ(moved.openRecordset("SELECT Count(*) AS n FROM Notizen").value("n").toDouble(), 1);
}

TEST_F(TempDatabase, AConsoleReadIsStoppedAfterTheBusyTimeout) {
    db_.execute("CREATE TABLE Zahlen (Zahl LONG)");
    db_.execute("INSERT INTO Zahlen (Zahl) VALUES (1)");
    for (int i = 0; i < 10; ++i)
        db_.execute("INSERT INTO Zahlen (Zahl) SELECT Zahl FROM Zahlen");
    const int before = Database::busyTimeout();
    Database::setBusyTimeout(200);
    Database console = otherConnection();
    Database::setBusyTimeout(before);
    // 1024 rows four times over: far more than 200 ms of work.
    EXPECT_EQ(errorNumber([&] {
                  console.openConsoleRecordset(
                      "SELECT Count(*) FROM Zahlen AS a, Zahlen AS b, Zahlen AS c, Zahlen AS d");
              }),
              kErrCanceled);
    // Its read lock is gone: another workstation saves at once.
    db_.execute("INSERT INTO Zahlen (Zahl) VALUES (2)");
    EXPECT_EQ(
        console.openConsoleRecordset("SELECT Count(*) AS n FROM Zahlen").value("n").toDouble(),
        1025);
}

}  // namespace
}  // namespace db::testing

#include <gtest/gtest.h>

#include "platform/db/connection.h"
#include "platform/db/temp_database.h"

namespace db::testing {
namespace {

// Transactions whose journal is far larger than one write of the gathered journal (and
// than what is gathered before it is handed on), kept or undone whole.
class LargeJournal : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute("CREATE TABLE Notes (Kennummer COUNTER, Body MEMO)");
        fill(QString(1000, QLatin1Char('a')));
    }

    // 6,000 rows of 1,000 characters: six megabytes of pages to journal when changed.
    void fill(const QString& body) {
        Transaction transaction(db_);
        for (int i = 0; i < 6000; ++i)
            db_.execute("INSERT INTO Notes (Body) VALUES (?)", {body});
        transaction.commit();
    }

    double rowsWith(const char* letter) {
        return db_
            .openRecordset("SELECT Count(*) AS n FROM Notes WHERE Left(Body, 1) = ?",
                           RecordsetType::ForwardOnly, {letter})
            .value("n")
            .toDouble();
    }
};

TEST_F(LargeJournal, AChangeOfEveryPageIsUndoneWhole) {
    db_.beginTrans();
    db_.execute("UPDATE Notes SET Body = ?", {QString(1000, QLatin1Char('b'))});
    db_.rollback();
    EXPECT_EQ(rowsWith("a"), 6000);
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

TEST_F(LargeJournal, AChangeOfEveryPageIsKeptWhole) {
    db_.execute("UPDATE Notes SET Body = ?", {QString(1000, QLatin1Char('b'))});
    Database other = otherConnection();
    EXPECT_EQ(other
                  .openRecordset("SELECT Count(*) AS n FROM Notes WHERE Left(Body, 1) = 'b'",
                                 RecordsetType::ForwardOnly)
                  .value("n")
                  .toDouble(),
              6000);
    EXPECT_EQ(db_.integrityCheck(), QStringList{"ok"});
}

}  // namespace
}  // namespace db::testing

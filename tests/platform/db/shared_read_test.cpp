#include "platform/db/shared_read.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/db/connection.h"
#include "platform/db/table_model.h"
#include "temp_database.h"

namespace db::testing {
namespace {

class SharedReadTest : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute("CREATE TABLE Notizen (Kennummer COUNTER, Text TEXT(20))");
        db_.execute("INSERT INTO Notizen (Text) VALUES ('eins')");
    }

    int count(Database& database) {
        return static_cast<int>(
            database.openRecordset("SELECT Count(*) AS n FROM Notizen").value("n").toDouble());
    }

    // Whether another workstation, waiting at most a moment, can save now.
    bool otherCanSave() {
        const int before = Database::busyTimeout();
        Database::setBusyTimeout(100);
        Database other = otherConnection();
        Database::setBusyTimeout(before);
        return errorNumber([&] { other.execute("INSERT INTO Notizen (Text) VALUES ('x')"); }) == 0;
    }
};

TEST_F(SharedReadTest, ReadsShareOneTransaction) {
    const auto transactionsOf = [&](const std::function<void()>& reads) {
        const quint64 before = statementCounts().ownTransactions;
        reads();
        return statementCounts().ownTransactions - before;
    };
    const auto fiveReads = [&] {
        for (int i = 0; i < 5; ++i)
            count(db_);
    };
    EXPECT_GE(transactionsOf(fiveReads), 5u);
    EXPECT_EQ(transactionsOf([&] {
                  SharedRead shared(db_);
                  fiveReads();
              }),
              1u);
}

TEST_F(SharedReadTest, WritesTransactionsAndPromptsEndTheSharedReadAndKeepTheirWork) {
    const struct {
        const char* what;
        std::function<void()> then;  // done after a first read
        bool otherSaves;             // another workstation can save afterwards
    } cases[] = {
        {"nothing more", [] {}, false},
        {"a write of its own", [&] { db_.execute("INSERT INTO Notizen (Text) VALUES ('w')"); },
         true},
        {"a transaction",
         [&] {
             db_.beginTrans();
             db_.execute("INSERT INTO Notizen (Text) VALUES ('t')");
             db_.commitTrans();
         },
         true},
        {"a prompt", [] { pauseSharedReads(); }, true},
        {"a write, then a read",
         [&] {
             db_.execute("INSERT INTO Notizen (Text) VALUES ('r')");
             count(db_);
         },
         false},
    };
    int rows = count(db_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SharedRead shared(db_);
            const int before = count(db_);
            c.then();
            EXPECT_EQ(otherCanSave(), c.otherSaves);
            rows = count(db_);
            EXPECT_GE(rows, before);
        }
        // Its end gives up the lock; what was written in it stays.
        EXPECT_TRUE(otherCanSave());
        Database other = otherConnection();
        EXPECT_EQ(count(other), rows + 1);
        rows = count(db_);
    }
    // One row at the start, three written in the shared reads, three saved by the other
    // workstation during them and five after them.
    EXPECT_EQ(count(db_), 12);
}

TEST_F(SharedReadTest, AClosedDatabaseEndsItQuietly) {
    SharedRead shared(db_);
    count(db_);
    db_.close();
    shared.end();
    db_.open(path_);
    EXPECT_TRUE(otherCanSave());
}

// The definitions a connection keeps follow the side data (zero-length flags, default
// texts) that another workstation or the sqlite3 shell changes, and are not read again
// while nothing changed.
TEST_F(SharedReadTest, KeptDefinitionsFollowSideDataChangedElsewhere) {
    Connection& mine = connectionOf(db_);
    const auto allowsEmpty = [&] {
        count(db_);  // a statement, as a recordset runs one first
        return cachedTableModel(mine, "Notizen")->column("Text")->allowZeroLength;
    };
    EXPECT_FALSE(allowsEmpty());
    const quint64 start = statementCounts().statements;
    count(db_);
    const quint64 countOnly = statementCounts().statements - start;
    EXPECT_FALSE(allowsEmpty());
    EXPECT_EQ(statementCounts().statements - start, 2 * countOnly);

    Database other = otherConnection();
    other.tableDefs().item("Notizen").fields().item("Text").setAllowZeroLength(true);
    EXPECT_TRUE(allowsEmpty());
    // A plain change of the side table, as an older program or the shell makes it.
    connectionOf(other).exec("UPDATE vesk_columns SET allow_zero_length = 0");
    EXPECT_FALSE(allowsEmpty());
}

}  // namespace
}  // namespace db::testing

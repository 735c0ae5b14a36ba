/*
 * Checks that the person change count moves once for each Patienten row that another connection
 * inserts, updates or deletes, and for nothing else. Each test builds a new file with the current
 * schema, reads the count through ReadPersonChangeState on the program's own connection, and
 * writes through execPlain, which opens the file separately. A rebuild of the person table must
 * keep the count. A file whose count table and triggers were dropped reads as -1 and gets the
 * count back once through EnsurePersonChangeCount.
 */
#include "core/person_change_count.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "core/database_schema.h"
#include "platform/db/database.h"
#include "support/plain_writer.h"

namespace {

// A database of the current schema, written to also by plain sqlite3 connections that
// know nothing of the program but its collation (as the sqlite3 shell with the extension
// loaded).
class PersonChangeCountTest : public ::testing::Test {
  protected:
    // The file is created, opened and given its schema in that order; the schema holds the count
    // that every test reads.
    void SetUp() override {
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        database_.open(path_);
        core::createDatabaseSchema(database_);
    }

    qint64 count() { return core::ReadPersonChangeState(database_).count; }

    // Writes through a connection of its own, not through database_, so the count must come from
    // the file itself.
    void plain(const char* sql) { execPlain(path_, sql); }

    QTemporaryDir folder_;
    QString path_;
    db::Database database_;
};

// Each move is the number of Patienten rows touched: the UNION ALL insert adds two rows, the
// update with WHERE 0 touches none, an appointment row is in another table, and the final delete
// removes Muster, Adler and Berg, so three.
TEST_F(PersonChangeCountTest, EveryPersonRowWrittenByAPlainConnectionMovesTheCount) {
    const struct {
        const char* sql;
        int moves;
    } writes[] = {
        {"INSERT INTO Patienten (Nachname) VALUES ('Muster')", 1},
        {"INSERT INTO Patienten (Nachname) SELECT 'Adler' UNION ALL SELECT 'Berg'", 2},
        {"UPDATE Patienten SET Vorname = 'Eva' WHERE Nachname = 'Muster'", 1},
        {"UPDATE Patienten SET Vorname = 'Udo' WHERE 0", 0},
        {"INSERT INTO Termine (Patient_Id, Info) VALUES (2, 'x')", 0},
        {"DELETE FROM Patienten", 3},
    };
    ASSERT_EQ(count(), 0);
    // The difference before and after each write is checked, so an earlier write's moves do not
    // count twice.
    for (const auto& write : writes) {
        SCOPED_TRACE(write.sql);
        const qint64 before = count();
        plain(write.sql);
        EXPECT_EQ(count() - before, write.moves);
    }
}

// Making Ort required rebuilds the person table, and kept reports that the count survived. One
// insert plus one later update gives 2, which shows the count still moves afterwards.
TEST_F(PersonChangeCountTest, TheCountIsKeptWhenTheLayerRebuildsThePersonTable) {
    plain("INSERT INTO Patienten (Nachname, Ort) VALUES ('Muster', 'Ulm')");
    database_.tableDefs().item("Patienten").fields().item("Ort").setRequired(true);
    EXPECT_TRUE(core::ReadPersonChangeState(database_).kept);
    plain("UPDATE Patienten SET Ort = 'Neu-Ulm'");
    EXPECT_EQ(count(), 2);
}

TEST_F(PersonChangeCountTest, AFileWithoutTheCountGetsItOnceAndCountsFromThen) {
    // Removes both triggers and the count table, as in a file that never had the count.
    plain(
        "DROP TRIGGER person_changes_update; DROP TRIGGER person_changes_insert; DROP TABLE "
        "tbl_person_changes");
    EXPECT_FALSE(core::ReadPersonChangeState(database_).kept);
    EXPECT_EQ(count(), -1);
    // The first call adds the count and reports true; the second finds it present and reports
    // false.
    EXPECT_TRUE(core::EnsurePersonChangeCount(database_));
    EXPECT_FALSE(core::EnsurePersonChangeCount(database_));
    EXPECT_TRUE(core::ReadPersonChangeState(database_).kept);
    EXPECT_EQ(count(), 0);
    // One insert and one update of that row, so the count goes from 0 to 2.
    plain("INSERT INTO Patienten (Nachname) VALUES ('Muster'); UPDATE Patienten SET Ort = 'Ulm'");
    EXPECT_EQ(count(), 2);
}

}  // namespace

#include "core/resource_item_uses.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <iterator>

#include "core/database_schema.h"
#include "platform/db/database.h"
#include "support/plain_writer.h"

namespace {

// Writes to the appointments and the items that appointments name afterwards, of D1, D11,
// D7 and U7.
struct Write {
    const char* sql;
    const char* named;
};
constexpr Write kWrites[] = {
    {"INSERT INTO Termine (Resources) VALUES ('D1;U7;')", "D1; U7;"},
    // the same item twice and in other case; pieces with a quote, a backslash or a blank
    {"INSERT INTO Termine (Resources) VALUES ('d11;D11;'), ('x\"y;\\;D7 ;')", "D1; D11; U7;"},
    {"UPDATE Termine SET Resources = 'D7;' WHERE Resources = 'D1;U7;'", "D11; D7;"},
    {"UPDATE Termine SET Info = 'n'", "D11; D7;"},
    // text after the last ";" is no item; no list, no item
    {"INSERT INTO Termine (Resources) VALUES ('D1'), (NULL), ('\\;D1;U7')", "D1; D11; D7;"},
    // a list with a control character is read as it stands
    {"INSERT INTO Termine (Resources) VALUES ('U7;' || char(9) || ';D7' || char(10) || ';')",
     "D1; D11; D7; U7;"},
    {"DELETE FROM Termine WHERE Resources LIKE 'd11;%'", "D1; D7; U7;"},
    {"DELETE FROM Termine WHERE instr(Resources, char(9)) > 0", "D1; D7;"},
    {"UPDATE Termine SET Resources = NULL WHERE Resources = 'D7;'", "D1;"},
    {"DELETE FROM Termine", ""},
};

// A database of the current schema, written to by plain sqlite3 connections that know
// nothing of the program but its collation and functions (as an older version of the
// program, or the sqlite3 shell with the extension loaded).
class ResourceItemUsesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        database_.open(path_);
        core::createDatabaseSchema(database_);
    }

    void plain(const char* sql) { execPlain(path_, sql); }

    QString named() {
        QStringList items;
        for (const char* item : {"D1;", "D11;", "D7;", "U7;"}) {
            if (core::AppointmentsNameItem(database_, QString::fromUtf8(item)))
                items << QString::fromUtf8(item);
        }
        return items.join(QLatin1Char(' '));
    }

    QTemporaryDir folder_;
    QString path_;
    db::Database database_;
};

TEST_F(ResourceItemUsesTest, EveryWriteOfAnyWriterMovesTheCounts) {
    for (const Write& write : kWrites) {
        SCOPED_TRACE(write.sql);
        plain(write.sql);
        EXPECT_EQ(named(), QString::fromUtf8(write.named));
    }
}

// A file from before the counts is read row by row until it gets them, once, counted from
// its appointments; from then on the counts answer the same.
TEST_F(ResourceItemUsesTest, AFileWithoutTheCountsGetsThemOnceFromItsAppointments) {
    plain(
        "DROP TRIGGER resource_item_uses_insert; DROP TRIGGER resource_item_uses_update; DROP "
        "TRIGGER resource_item_uses_delete; DROP TABLE tbl_resource_item_uses");
    constexpr int kBefore = 5;  // the writes before the counts come
    for (int i = 0; i < kBefore; ++i)
        plain(kWrites[i].sql);
    EXPECT_EQ(named(), QString::fromUtf8(kWrites[kBefore - 1].named));
    EXPECT_TRUE(core::EnsureResourceItemUses(database_));
    EXPECT_FALSE(core::EnsureResourceItemUses(database_));
    EXPECT_EQ(named(), QString::fromUtf8(kWrites[kBefore - 1].named));
    for (int i = kBefore; i < std::ssize(kWrites); ++i) {
        SCOPED_TRACE(kWrites[i].sql);
        plain(kWrites[i].sql);
        EXPECT_EQ(named(), QString::fromUtf8(kWrites[i].named));
    }
}

// A repair copies the rows that it can read, and the counts as they were.
TEST_F(ResourceItemUsesTest, ARecountFollowsTheAppointmentsAsTheyAre) {
    plain("INSERT INTO Termine (Resources) VALUES ('D1;U7;'), ('D7;')");
    plain(
        "UPDATE tbl_resource_item_uses SET riu_uses = 0 WHERE riu_item = 'D7;'; "
        "UPDATE tbl_resource_item_uses SET riu_uses = 3 WHERE riu_item = 'U7;'; "
        "DELETE FROM tbl_resource_item_uses WHERE riu_item = 'D1;'; "
        "INSERT INTO tbl_resource_item_uses (riu_item, riu_uses) VALUES ('D11;', 1)");
    core::RecountResourceItemUses(database_);
    EXPECT_EQ(named(), QStringLiteral("D1; D7; U7;"));
    plain("DELETE FROM Termine WHERE Resources = 'D1;U7;'");
    EXPECT_EQ(named(), QStringLiteral("D7;"));
}

}  // namespace

/*
 * Tests the lookups for tables and columns and the check for required tables. They run both on a
 * db::Database that is passed in and on the program's global connection. Names are matched without
 * regard to case, a closed or unusable database finds nothing and passes the check silently, and a
 * read failure on a network share is thrown to the caller instead of being reported as missing
 * names. Each test gets a fresh database file and a fixed default prompt title.
 */
#include "core/table_checks.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <iterator>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

namespace {

// A database file with a few tables made by hand.
class TableChecksTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The default title is global and appears on the missing-tables box, so it is saved here
        // and restored in TearDown.
        savedTitle_ = ui::defaultTitle();
        ui::setDefaultTitle(QStringLiteral("Vesk"));
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path_);
        database_.open(path_);
    }
    void TearDown() override { ui::setDefaultTitle(savedTitle_); }
    void createTables(const QStringList& names) {
        for (const QString& name : names)
            database_.execute(
                QStringLiteral("CREATE TABLE [%1] (Kennummer LONG, Name TEXT(20))").arg(name));
    }
    void createRequiredTablesBut(const QStringList& missing) {
        // Creates each required table that is not in the missing list.
        for (const QString& name : core::requiredTableNames()) {
            if (!missing.contains(name))
                createTables({name});
        }
    }

    QTemporaryDir folder_;
    QString path_;
    QString savedTitle_;
    db::Database database_;
};

TEST_F(TableChecksTest, TableExistsComparesNamesWithoutRegardToCase) {
    createTables({QStringLiteral("termine"), QStringLiteral("Straße")});
    const struct {
        const char* name;
        bool exists;
    } cases[] = {
        {"Termine", true}, {"TERMINE", true},  {"termine", true},    {"Straße", true},
        {"STRAßE", true},  {"Strasse", false}, {"Patienten", false}, {"", false},
    };
    // "STRAßE" matches "Straße" but "Strasse" does not, so case folding does not turn ß into ss.
    // An empty name finds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(core::TableExists(database_, QString::fromUtf8(c.name)), c.exists) << c.name;
}

TEST_F(TableChecksTest, FieldExistsComparesNamesWithoutRegardToCase) {
    database_.execute("CREATE TABLE Patienten (Kennummer COUNTER, [straße] TEXT(36))");
    // No message is expected, so any box shown by a lookup would go unmatched.
    PromptScript prompts;  // neither lookup shows a message
    const struct {
        const char* table;
        const char* column;
        bool exists;
    } cases[] = {
        {"Patienten", "Kennummer", true}, {"patienten", "KENNUMMER", true},
        {"Patienten", "straße", true},    {"Patienten", "STRAßE", true},
        {"Patienten", "Strasse", false},  {"Patienten", "Vorwahl", false},
        {"Termine", "Kennummer", false},  {"", "Kennummer", false},
    };
    // An unknown table or an empty table name gives false rather than an error.
    for (const auto& c : cases) {
        EXPECT_EQ(
            core::FieldExists(database_, QString::fromUtf8(c.table), QString::fromUtf8(c.column)),
            c.exists)
            << c.table << "." << c.column;
    }
}

TEST_F(TableChecksTest, ClosedDatabaseFindsNothing) {
    createTables({QStringLiteral("Termine")});
    database_.close();
    // After close, both lookups give false instead of throwing.
    EXPECT_FALSE(core::TableExists(database_, QStringLiteral("Termine")));
    EXPECT_FALSE(
        core::FieldExists(database_, QStringLiteral("Termine"), QStringLiteral("Kennummer")));
}

TEST_F(TableChecksTest, CompleteDatabasePassesWithoutMessage) {
    createRequiredTablesBut({});
    PromptScript prompts;
    EXPECT_TRUE(core::CheckRequiredTables(database_));
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(TableChecksTest, MissingTablesAreListedInOneBoxInTheOrderOfTheCheck) {
    // The box lists Termine, Bearbeiter and Status_Termin in the check's own order, not in the
    // order given here.
    createRequiredTablesBut({"Status_Termin", "Bearbeiter", "Termine"});
    // An extra table named Users does not stand in for the missing Bearbeiter.
    createTables({QStringLiteral("Users")});  // the legacy operators do not count
    PromptScript prompts;
    prompts.expectMessage(
        PromptScript::exactly("ALERT : The following tables could not be found in the database.\r\n"
                              "Please restore a backup copy of your database,\r\n"
                              "or contact the manufacturer of this software.\r\n\r\n"
                              "Termine\r\nBearbeiter\r\nStatus_Termin\r\n"));
    EXPECT_FALSE(core::CheckRequiredTables(database_));
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().front().icon, ui::vbCritical);
    EXPECT_EQ(prompts.shown().front().buttons, ui::vbOKOnly);
    EXPECT_EQ(prompts.shown().front().title, QStringLiteral("Vesk"));
}

TEST_F(TableChecksTest, TablesInOtherCaseSatisfyTheCheck) {
    for (const QString& name : core::requiredTableNames())
        createTables({name.toLower()});
    PromptScript prompts;
    EXPECT_TRUE(core::CheckRequiredTables(database_));
}

TEST_F(TableChecksTest, UnusableDatabaseIsNotChecked) {
    database_.close();
    PromptScript prompts;
    // A closed database returns true, so callers read it as "nothing to report", not as a failure.
    EXPECT_TRUE(core::CheckRequiredTables(database_));
    EXPECT_TRUE(prompts.shown().empty());
}

// The lookups on the program's connection.
class ProgramConnectionChecksTest : public TableChecksTest {
  protected:
    void SetUp() override {
        TableChecksTest::SetUp();
        // The messages below are compared in English.
        core::setTextLanguage(QStringLiteral("EN"));
        core::ResetDbConnectionState();
        // The global connection is reset and pointed at the fixture's file, so the lookups without
        // a database argument use it.
        core::gDBPath = path_;
    }
    void TearDown() override {
        core::ResetDbConnectionState();
        TableChecksTest::TearDown();
    }
};

TEST_F(ProgramConnectionChecksTest, LookupsUseTheOpenConnection) {
    createRequiredTablesBut({"Farben"});
    ASSERT_TRUE(core::gDB_Open(path_, true));
    EXPECT_TRUE(core::TableExists(QStringLiteral("termine")));
    EXPECT_FALSE(core::TableExists(QStringLiteral("Farben")));
    // Pages is a required table made with a Name column by createTables, so "NAME" is found
    // regardless of case.
    EXPECT_TRUE(core::FieldExists(QStringLiteral("Pages"), QStringLiteral("NAME")));
    EXPECT_FALSE(core::FieldExists(QStringLiteral("Farben"), QStringLiteral("Name")));
    PromptScript prompts;
    // Only Farben is missing, so the box ends with that single name.
    prompts.expectMessage("\r\n\r\nFarben\r\n");
    EXPECT_FALSE(core::CheckRequiredTables());
}

TEST_F(ProgramConnectionChecksTest, DatabaseThatCantBeUsedIsNotChecked) {
    createRequiredTablesBut({"Farben"});
    {
        // Never opened on a workstation that keeps the database open: nothing is shown.
        PromptScript prompts;
        EXPECT_FALSE(core::TableExists(QStringLiteral("Termine")));
        // With the connection never opened, the lookup finds nothing and the check passes without
        // any box.
        EXPECT_TRUE(core::CheckRequiredTables());
        EXPECT_TRUE(prompts.shown().empty());
    }
    // A keep-closed workstation whose database can't be opened: the connection reports
    // it, the check itself shows nothing.
    core::gDB_keep_closed = true;
    core::gDBPath = folder_.filePath(QStringLiteral("missing.mdb"));
    PromptScript prompts;
    prompts.expectMessage("");
    EXPECT_TRUE(core::CheckRequiredTables());
    // Exactly one box is shown, and its title shows it comes from the connection's open, not from
    // the check.
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.shown().front().title.startsWith(QStringLiteral("gDB_Open_Temp")));
}

// A list of tables or columns that could not be read (the share dropped) names nothing as
// missing: the failure reaches the caller, and no box tells the user to restore a backup.
TEST(TableChecksOnAShare, AListThatCannotBeReadIsRaisedNotTakenForMissingNames) {
    // The test is skipped where a simulated share can't be set up on this system.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // The file is created through the backing path but opened through the share, so failures
    // injected on the share reach this connection.
    db::Database::create(share.backingPath(QStringLiteral("vesk.mdb")));
    db::Database database;
    database.open(share.path(QStringLiteral("vesk.mdb")));
    database.execute(QStringLiteral("CREATE TABLE Termine (Kennummer LONG)"));
    const std::function<void()> lookups[] = {
        [&] { core::TableExists(database, QStringLiteral("Termine")); },
        [&] { core::TableExists(database, QStringLiteral("Farben")); },
        [&] {
            core::FieldExists(database, QStringLiteral("Termine"), QStringLiteral("Kennummer"));
        },
        [&] { core::FieldExists(database, QStringLiteral("Farben"), QStringLiteral("Name")); },
        [&] { core::CheckRequiredTables(database); },
    };
    PromptScript prompts;  // no box at all
    // From here on, reads through the share fail with an I/O error.
    share.fail(SimulatedShare::Fail::Eio);
    for (size_t i = 0; i < std::size(lookups); ++i) {
        SCOPED_TRACE(i);
        try {
            lookups[i]();
            // Reaching this line means the lookup returned normally instead of throwing.
            ADD_FAILURE() << "the failure was not raised";
        } catch (const db::DbError& error) {
            // The thrown error must be one that the program classifies as an unreachable database.
            EXPECT_TRUE(core::CannotReachDatabase(error)) << error.text().toStdString();
        }
    }
    // Read again, the same names are found or missing.
    share.fail(SimulatedShare::Fail::Off);
    EXPECT_TRUE(core::TableExists(database, QStringLiteral("Termine")));
    EXPECT_FALSE(core::TableExists(database, QStringLiteral("Farben")));
    EXPECT_TRUE(
        core::FieldExists(database, QStringLiteral("Termine"), QStringLiteral("Kennummer")));
    EXPECT_FALSE(core::FieldExists(database, QStringLiteral("Farben"), QStringLiteral("Name")));
}

}  // namespace

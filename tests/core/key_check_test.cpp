/*
 * Tests the primary key checks on Termine and Patienten. Each test opens the global connection on
 * a fresh database of the current schema, may replace a table by one with a plain Long key, and
 * calls CheckIndex for one table or CheckPrimaryKeys for both. Repeated or null keys are
 * renumbered, with a box and a report window, and the key index may be made again. A table that
 * cannot be put right raises the index defect alert, which closes the calendar forms and requests
 * data care through a hook that is only counted here.
 */
#include "core/key_check.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QWidget>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/schema_update.h"
#include "core/texts.h"
#include "legacy_database.h"
#include "platform/db/recordset.h"
#include "platform/db/temp_database.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "support/prompt_script.h"

namespace {

using vb::Variant;

// The program's connection on a database of the current schema, in which a test replaces
// Termine or Patienten by a table of its own making; the data-care tab is counted.
class KeyCheckTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ResetDbConnectionState();
        core::setTextLanguage(QStringLiteral("EN"));
        const QString path = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path);
        {
            db::Database setup;
            setup.open(path);
            core::createDatabaseSchema(setup);
        }
        ASSERT_TRUE(core::gDB_Open(path, true));
        // Data care is never opened; each request only raises the counter.
        core::setDataCareOpener([this] { ++dataCareShown_; });
    }
    void TearDown() override {
        // Report windows left by a test are collected, so none carry over into the next.
        takeReportWindows();
        core::setDataCareOpener(nullptr);
        ui::resetFormRegistry();
        core::ResetDbConnectionState();
        core::setTextLanguage(QString());
    }

    // Replaces a table by one with a plain Long key and a text column, and the indexes
    // given as "CREATE ... INDEX" statements.
    static void replaceTable(const QString& table, const QStringList& indexes = {}) {
        // The new table has no index unless indexes are given, and %1 in each statement is filled
        // with the table name.
        core::gDB.tableDefs().remove(table);
        core::gDB.execute(
            QStringLiteral("CREATE TABLE %1 (Kennummer LONG, Info TEXT(50))").arg(table));
        for (const QString& index : indexes)
            core::gDB.execute(index.arg(table));
    }
    // Info numbers the rows "row 1", "row 2" and so on in insert order. Ordering by Info in rows()
    // thus keeps insert order for up to nine rows.
    static void addRows(const QString& table, const QList<Variant>& keys) {
        int n = 0;
        for (const Variant& key : keys)
            core::gDB.execute(
                QStringLiteral("INSERT INTO %1 (Kennummer, Info) VALUES (?, ?)").arg(table),
                {key, QStringLiteral("row %1").arg(++n)});
    }
    static QStringList rows(const QString& table) {
        QStringList list;
        db::Recordset r = core::gDB.openRecordset(
            QStringLiteral("SELECT Kennummer, Info FROM %1 ORDER BY Info").arg(table),
            db::RecordsetType::ForwardOnly);
        for (; !r.eof(); r.moveNext()) {
            const Variant key = r.value("Kennummer");
            list << (key.isNull() ? QStringLiteral("-") : key.toString()) + QLatin1Char(' ') +
                        r.value("Info").toString();
        }
        return list;
    }
    static db::IndexDefs indexes(const QString& table) {
        return core::gDB.tableDefs().item(table).indexes();
    }

    static QString alertTitle(const char* table) {
        return QStringLiteral("ALERT : Error 3022 Index defect in table [%1]")
            .arg(QString::fromUtf8(table));
    }

    QTemporaryDir folder_{db::testing::temporaryFolderTemplate()};
    int dataCareShown_ = 0;
};

TEST_F(KeyCheckTest, SoundTablesPassWithoutMessage) {
    addRows("Termine", {Variant(), Variant()});  // numbered by the database
    PromptScript silent;
    EXPECT_TRUE(core::CheckPrimaryKeys(true));
    EXPECT_EQ(dataCareShown_, 0);
    EXPECT_TRUE(takeReportWindows().isEmpty());
}

TEST_F(KeyCheckTest, RepeatedKeysGetNewKeysBeforeTheKeyIsMadeAgain) {
    replaceTable("Termine", {"CREATE INDEX Info ON %1 (Info)"});
    // Keys 5,9,5,7,9,5 hold three repeats: the second and third 5 and the second 9, listed in the
    // message as 9,5,5. With 9 the highest key, the repeats get 10, 11 and 12.
    addRows("Termine", {5, 9, 5, 7, 9, 5});
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(
        "Non-unique values found in primary key [Kennummer] of table [Termine]\r\n"
        "These rows have now been given new keys.\r\n"
        "If this error occurs frequently, please contact the manufacturer of this "
        "software.\r\n\r\n9,5,5"));
    prompts.expectMessage(PromptScript::exactly(
        "The primary key [Kennummer] in table [Termine] was just recreated."));
    EXPECT_TRUE(core::CheckIndex("Termine", true));
    EXPECT_EQ(prompts.shown().at(0).title, "Error in table [Termine]");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);

    // No row is lost; the first row of each key keeps it, the others follow the highest key.
    const QStringList after = rows("Termine");
    ASSERT_EQ(after.size(), 6);
    QStringList keys;
    for (const QString& row : after)
        keys << row.section(' ', 0, 0);
    std::sort(keys.begin(), keys.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(keys, (QStringList{"5", "7", "9", "10", "11", "12"}));
    const db::IndexDef key = indexes("Termine").item("PrimaryKey");
    EXPECT_TRUE(key.primary());
    EXPECT_TRUE(key.unique());
    EXPECT_EQ(key.fields(), QStringList{"Kennummer"});

    // One report window lists each renumbered row with its old key and its Info value.
    const QStringList reports = takeReportWindows();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports.front().startsWith(
        "Automatic database error correction:\nThe following records of table \"Termine\" have "
        "identical values in the primary key \"Kennummer\"\nThey were given new keys for "
        "automatic repair :\n\n"));
    EXPECT_EQ(reports.front().count("(was \"5\")"), 2);
    EXPECT_EQ(reports.front().count("(was \"9\")"), 1);
    EXPECT_EQ(reports.front().count("Info = \"row "), 3);
}

// The unique index is dropped and a PrimaryKey index is defined through the table definition
// instead. The two null keys become 4 and 5, after the highest key 3, whether repair is on or off.
TEST_F(KeyCheckTest, RowsWithoutKeyGetNewKeysWhateverTheRepairFlag) {
    for (bool repair : {true, false}) {
        SCOPED_TRACE(repair);
        replaceTable("Patienten", {"CREATE UNIQUE INDEX PrimaryKey ON %1 (Kennummer)"});
        core::gDB.execute("DROP INDEX PrimaryKey ON Patienten");
        db::TableDef definition = core::gDB.tableDefs().item("Patienten");
        db::IndexDef key = definition.createIndex("PrimaryKey");
        key.setPrimary(true);
        key.setUnique(true);
        key.appendField("Kennummer");
        definition.indexes().append(key);
        addRows("Patienten", {3, Variant::null(), Variant::null()});
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(
            "ALERT :\r\nThe primary key [Kennummer] in table [Patienten] contains illegal NULL "
            "values.\r\nThese rows will now be given new keys.\r\n\r\nAfterwards you should "
            "repair the database in menu\r\nFile >>> Program preferences >>> data care\r\n."));
        EXPECT_TRUE(core::CheckIndex("Patienten", repair));
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
        EXPECT_EQ(rows("Patienten"), (QStringList{"3 row 1", "4 row 2", "5 row 3"}));
        const QStringList reports = takeReportWindows();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports.front().contains("had no value in the primary key \"Kennummer\""));
        EXPECT_EQ(reports.front().count("(was \"\")"), 2);
    }
}

// Each case leaves Termine with the repeated key 4 and no unique key index. Nothing is renumbered,
// two alert boxes with the same title appear and data care is requested twice. Only the case that
// already had a PrimaryKey index still has one afterwards.
TEST_F(KeyCheckTest, UnsoundTablesRaiseTheAlert) {
    const struct {
        const char* name;
        QStringList indexes;  // of the replaced Termine
        bool repair;
        bool primaryKeyAfter;
    } cases[] = {
        {"key index not unique", {"CREATE INDEX PrimaryKey ON %1 (Kennummer)"}, true, true},
        {"no index at all", {}, true, false},
        {"key missing, repair off", {"CREATE INDEX Info ON %1 (Info)"}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        replaceTable("Termine", c.indexes);
        addRows("Termine", {4, 4});
        dataCareShown_ = 0;
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(
            "ALERT\r\nIndex defect in table [Termine]\r\nPlease stop this software on all "
            "workstations, then try to repair the database in Program settings.\r\n\r\n"));
        prompts.expectMessage("Index defect in table [Termine]");
        EXPECT_FALSE(core::CheckPrimaryKeys(c.repair));
        for (const ui::PromptRequest& shown : prompts.shown()) {
            EXPECT_EQ(shown.title, alertTitle("Termine"));
            EXPECT_EQ(shown.icon, ui::vbCritical);
        }
        EXPECT_EQ(dataCareShown_, 2);
        EXPECT_EQ(rows("Termine"), (QStringList{"4 row 1", "4 row 2"})) << "nothing repaired";
        EXPECT_EQ(indexes("Termine").contains("PrimaryKey"), c.primaryKeyAfter);
    }
}

// With no index on either table, the alert shows once for Termine and twice for Patienten.
TEST_F(KeyCheckTest, BothTablesUnsoundShowPatientenTwice) {
    replaceTable("Termine");
    replaceTable("Patienten");
    PromptScript prompts;
    prompts.expectMessage("Index defect in table [Termine]")
        .expectMessage("Index defect in table [Patienten]")
        .expectMessage("Index defect in table [Patienten]");
    EXPECT_FALSE(core::CheckPrimaryKeys(true));
    EXPECT_EQ(prompts.shown().at(2).title, alertTitle("Patienten"));
}

// A second index named Kennummer on the key column is made non-unique, with a message, when it was
// unique, and is left alone silently otherwise. It is dropped at the end, so the next round can
// create it again.
TEST_F(KeyCheckTest, UniqueSecondIndexOnTheKeyBecomesPlain) {
    for (bool unique : {true, false}) {
        SCOPED_TRACE(unique);
        core::gDB.execute(QStringLiteral("CREATE %1INDEX Kennummer ON Termine (Kennummer)")
                              .arg(unique ? "UNIQUE " : ""));
        PromptScript prompts;
        if (unique)
            prompts.expectMessage(PromptScript::exactly(
                "A new index was created for column [Kennummer] in table [Termine]"));
        EXPECT_TRUE(core::CheckIndex("Termine", true));
        const db::IndexDef index = indexes("Termine").item("Kennummer");
        EXPECT_FALSE(index.unique());
        EXPECT_FALSE(index.primary());
        EXPECT_EQ(index.fields(), QStringList{"Kennummer"});
        core::gDB.execute("DROP INDEX Kennummer ON Termine");
    }
}

// With Termine gone, CheckIndex fails with error 3265 in a box with a German title and does not
// request data care.
TEST_F(KeyCheckTest, MissingTableEndsInTheErrorBox) {
    core::gDB.tableDefs().remove("Termine");
    PromptScript prompts;
    prompts.expectMessage("Termine");
    EXPECT_FALSE(core::CheckIndex("Termine", true));
    EXPECT_EQ(prompts.shown().at(0).title,
              "Fehler 3265 in CheckIndex in Tabelle [Termine], Feld [Kennummer]");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    EXPECT_EQ(dataCareShown_, 0);
}

// The alert title shows tmpTermine as Termine and Pages as an empty name. The alert closes
// frmTerminliste and frmTerminsuche but not frmAdressen, leaves gUnloadingAll false and requests
// data care once. The persons form stays registered, so the test deletes it itself.
TEST_F(KeyCheckTest, AlertClosesTheCalendarAndTheAppointmentWindow) {
    const struct {
        const char* given;
        const char* shown;
    } names[] = {{"Patienten", "Patienten"}, {"tmpTermine", "Termine"}, {"Pages", ""}};
    for (const auto& name : names) {
        auto* calendar = new QWidget;
        calendar->setObjectName("frmTerminliste");
        auto* appointment = new QWidget;
        appointment->setObjectName("frmTerminsuche");
        auto* persons = new QWidget;
        persons->setObjectName("frmAdressen");
        for (QWidget* w : {calendar, appointment, persons})
            ui::registerForm(w);
        dataCareShown_ = 0;
        PromptScript prompts;
        prompts.expectMessage(QStringLiteral("Index defect in table [%1]").arg(name.shown));
        core::ShowIndexDefectAlert(QString::fromUtf8(name.given), 3022);
        EXPECT_EQ(prompts.shown().at(0).title, alertTitle(name.shown));
        EXPECT_EQ(ui::findForm("frmTerminliste"), nullptr);
        EXPECT_EQ(ui::findForm("frmTerminsuche"), nullptr);
        EXPECT_EQ(ui::findForm("frmAdressen"), persons);
        EXPECT_FALSE(ui::gUnloadingAll);
        EXPECT_EQ(dataCareShown_, 1);
        delete persons;
    }
}

// Patienten's key index is not unique, so UpdateMDB shows two boxes, closes the database and runs
// no schema step. Wochentage, dropped beforehand, is therefore not made again.
TEST_F(KeyCheckTest, FailingKeyCheckSkipsTheSchemaUpdateAndClosesTheDatabase) {
    replaceTable("Patienten", {"CREATE INDEX PrimaryKey ON %1 (Kennummer)"});
    core::gDB.tableDefs().remove("Wochentage");
    RecordingPrompts prompts;
    core::UpdateMDB();
    ASSERT_EQ(prompts.shown().size(), 2u);
    EXPECT_FALSE(core::gDBOpenOK);
    EXPECT_FALSE(core::gDB.isOpen());
    db::Database check;
    // A separate Database reads the file, because the program's connection is now closed.
    check.open(folder_.filePath("vesk.mdb"));
    EXPECT_FALSE(check.tableDefs().contains("Wochentage")) << "no schema step ran";
}

}  // namespace

/*
 * Tests for the functions that make a missing table on first use. Each test opens the program's
 * global connection on a freshly made database of the current schema, drops the table under test,
 * then calls its Create function. The new table must match the schema description and get its
 * fixed first rows, or rows taken over from a legacy table, and the user is told so in a box. A
 * second call with the table present must show nothing. PromptScript scripts the expected boxes
 * and RecordingPrompts only records them; global titles and interface-word hooks are saved and
 * reset around each test.
 */
#include "core/first_use_tables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/table_checks.h"
#include "core/texts.h"
#include "legacy_database.h"
#include "platform/db/base/field_type.h"
#include "platform/db/recordset.h"
#include "platform/db/temp_database.h"
#include "platform/ui/prompts.h"
#include "support/prompt_script.h"

namespace {

using vb::Variant;

// The program's connection on a database of the current schema, from which a test drops
// the table it wants made.
class FirstUseTablesTest : public ::testing::Test {
  protected:
    // Resets the global connection and the interface-word hooks first, because an earlier test may
    // have left them set, and fixes both titles so that the expected box titles do not depend on
    // them.
    void SetUp() override {
        core::ResetDbConnectionState();
        core::resetInterfaceWordsAccess();
        savedTitle_ = core::gTitle;
        core::gTitle = QStringLiteral("Vesk");
        savedDefaultTitle_ = ui::defaultTitle();
        ui::setDefaultTitle(QStringLiteral("Vesk"));
        const QString path = folder_.filePath(QStringLiteral("vesk.mdb"));
        // The file is created and given the full schema through a separate Database. That Database
        // goes out of scope at the end of the block, before the program's own connection opens the
        // file.
        db::Database::create(path);
        {
            db::Database setup;
            setup.open(path);
            core::createDatabaseSchema(setup);
        }
        // A failed open stops the test at once, since every test works through core::gDB.
        ASSERT_TRUE(core::gDB_Open(path, true));
    }
    void TearDown() override {
        core::ResetDbConnectionState();
        core::resetInterfaceWordsAccess();
        core::gTitle = savedTitle_;
        ui::setDefaultTitle(savedDefaultTitle_);
    }

    // Removes the table definition, so the Create functions see the table as absent.
    static void drop(const QString& table) { core::gDB.tableDefs().remove(table); }
    // Reads the first column of every row of a query, writing null as <null>, so a case can
    // compare a whole result as one list.
    static QStringList values(const QString& sql) {
        QStringList list;
        db::Recordset rows = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
        for (; !rows.eof(); rows.moveNext()) {
            const Variant v = rows.fields(0).value();
            list << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return list;
    }
    // The columns of a table as "name:type:size" in their order.
    static QStringList columns(const QString& table) {
        QStringList list;
        for (const db::FieldDef& f : core::gDB.tableDefs().item(table).fields().toList())
            list << QStringLiteral("%1:%2:%3")
                        .arg(f.name())
                        .arg(f.type())
                        .arg(f.type() == db::dbText ? f.size() : 0);
        return list;
    }
    // The same "name:type:size" list, built from the schema description, against which the made
    // table is compared.
    static QStringList schemaColumns(const QString& table) {
        QStringList list;
        for (const core::SchemaColumn& c : core::schemaTable(table)->columns)
            list << QStringLiteral("%1:%2:%3").arg(c.name).arg(c.type).arg(c.size);
        return list;
    }

    QTemporaryDir folder_{db::testing::temporaryFolderTemplate()};
    QString savedTitle_;
    QString savedDefaultTitle_;
};

// The German notice text; the cases for tables named tbl_... expect the English one below instead.
QString extendedGerman(const char* table) {
    return QString::fromUtf8("Ihre Konfiguration wurde um die Tabelle \"%1\" ergänzt.")
        .arg(QString::fromUtf8(table));
}
QString extendedEnglish(const char* table) {
    return QStringLiteral("Your configuration was extended with table \"%1\".")
        .arg(QString::fromUtf8(table));
}

// In these Access-style concatenations a true Boolean reads -1 and Nz turns a null Doc_Id into
// '-'. So "4 Mittwoch -1 1" is day 4, enabled, with Doc_Id 1.
TEST_F(FirstUseTablesTest, MissingTablesAreMadeWithTheirFirstRowsOnce) {
    const struct {
        const char* table;
        std::function<void()> create;
        QString message;
        const char* rowsSql;
        QStringList rows;
    } cases[] = {
        {"Wochentage",
         core::CreateTableWochentage,
         extendedGerman("Wochentage"),
         "SELECT Kennummer & ' ' & Tag & ' ' & enabled & ' ' & Nz(Doc_Id, '-') FROM Wochentage "
         "ORDER BY Kennummer",
         {"1 Sonntag -1 -", "2 Montag -1 -", "3 Dienstag -1 -", "4 Mittwoch -1 1",
          "5 Donnerstag -1 -", "6 Freitag -1 -", "7 Samstag -1 1"}},
        {"AdrCategories",
         core::CreateTableAdrCategories,
         extendedGerman("AdrCategories"),
         "SELECT adrcat_id & ' ' & adrcat_name FROM AdrCategories ORDER BY adrcat_id",
         {"1 ", "2 Mitarbeiter", "3 Lieferant"}},
        {"tbl_termin_changelog",
         core::CreateTableTerminChangelog,
         extendedEnglish("tbl_termin_changelog"),
         "SELECT tcl_termin_id FROM tbl_termin_changelog",
         {}},
        {"tbl_treatment_documentation",
         core::CreateTableTreatmentDocumentation,
         extendedEnglish("tbl_treatment_documentation"),
         "SELECT trd_id FROM tbl_treatment_documentation",
         {}},
        {"tbl_treatment_documentation_type",
         core::CreateTableTreatmentDocumentationType,
         extendedEnglish("tbl_treatment_documentation_type"),
         "SELECT tdt_id & ' ' & tdt_name FROM tbl_treatment_documentation_type ORDER BY tdt_id",
         {"0 Diagnosis", "1 Treatment", "2 Medication", "3 C", "4 D", "5 E"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        // Dropping and creating in the same loop turn lets each case see only its own table
        // missing.
        drop(table);
        {
            // The script lives only for this block, so it covers just the first create() call.
            PromptScript prompts;
            prompts.expectMessage(PromptScript::exactly(c.message));
            c.create();
            // at(0) is the first box shown during create(), which must be the notice.
            EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Update Vesk"));
            EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
        }
        // The AdrCategories row "1 " has an empty name because no interface word for persons is
        // set here. The changelog and documentation tables start with no rows.
        EXPECT_EQ(values(QString::fromUtf8(c.rowsSql)), c.rows);
        EXPECT_EQ(columns(table), schemaColumns(table));
        PromptScript silent;  // the next start finds the table and does nothing
        c.create();
    }
    // After the loop every table exists. The type table's id index must be its primary key, and
    // the changelog must carry an index on its appointment id.
    const db::IndexDef key =
        core::gDB.tableDefs().item("tbl_treatment_documentation_type").indexes().item("idx_tdt_id");
    EXPECT_TRUE(key.primary());
    EXPECT_TRUE(
        core::gDB.tableDefs().item("tbl_termin_changelog").indexes().contains("idx_tcl_termin_id"));
}

// Seeds GUI_Terms with six interface-word rows, keeping the ids already present. With four rows,
// ids 0-3 keep their 'own' texts and ids 4 and 5 come from allRows. With five rows nothing is
// added, not even id 5, no notice appears and the word hook is not called.
TEST_F(FirstUseTablesTest, GuiTermsGetsTheIdsItLacks) {
    const QStringList allRows = {
        "0|Behandler|Bearbeiter|Bearbeiter|<null>",
        "1|Raum / Arbeitsplatz|Raum|Räume|<null>",
        "2|Assistent|Assistent|Assistenten|<null>",
        "3|Gerät / Hilfsmittel|Gerät|Geräte|<null>",
        "4|Methode / Service-Leistung|Methode|Methoden|<null>",
        "5|Kunde|Kunde|Kunden|Kunden",
    };
    const struct {
        const char* name;
        int presentIds;  // rows 0 .. presentIds - 1 stand in the table; -1: no table
        bool seeded;
    } cases[] = {
        {"missing table", -1, true},
        {"empty table", 0, true},
        {"four rows", 4, true},
        {"five rows", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty table. The missing-table case drops it only after the
        // DELETE, so that the DELETE still finds the table.
        core::gDB.execute("DELETE FROM GUI_Terms");
        if (c.presentIds < 0)
            drop("GUI_Terms");
        for (int id = 0; id < c.presentIds; ++id)
            core::gDB.execute(
                "INSERT INTO GUI_Terms (gui_term_id, gui_term_name, Singular, "
                "Plural) VALUES (?, 'own', 'own', 'own')",
                {id});
        // The second hook records the words that create() hands over; the first returns no word.
        // TearDown resets both hooks.
        std::optional<core::GuiTermWords> received;
        core::setInterfaceWordsAccess([] { return QString(); },
                                      [&](const core::GuiTermWords& w) { received = w; });
        RecordingPrompts prompts;
        core::CreateTableGUI_Terms();
        QStringList expected;
        for (int id = 0; id < 6; ++id) {
            if (id < c.presentIds)
                expected << QStringLiteral("%1|own|own|own|<null>").arg(id);
            else if (c.seeded)
                expected << allRows.at(id);
        }
        EXPECT_EQ(values("SELECT gui_term_id & '|' & gui_term_name & '|' & Singular & '|' & "
                         "Plural & '|' & Nz(GenitivSingular, '<null>') FROM GUI_Terms ORDER BY "
                         "gui_term_id"),
                  expected);
        // Only a run that seeds rows reports the table as added.
        EXPECT_EQ(prompts.texts(),
                  c.seeded ? QStringList{extendedGerman("GUI_Terms")} : QStringList());
        EXPECT_EQ(received.has_value(), c.seeded);
        // The passed words are the Singular of id 5, the Plural of id 1 and the word of id 0 in
        // allRows.
        if (received) {
            EXPECT_EQ(received->person, "Kunde");
            EXPECT_EQ(received->rooms, QString::fromUtf8("Räume"));
            EXPECT_EQ(received->practitioners, "Bearbeiter");
        }
    }
}

// Category 1 is named after the person word current when AdrCategories is made. The name is empty
// when no word is known, "Kunde" after seeding GUI_Terms passed its words on, and otherwise the
// text returned by the first hook of setInterfaceWordsAccess.
TEST_F(FirstUseTablesTest, FirstCategoryTakesTheCurrentPersonWord) {
    const struct {
        const char* name;
        std::function<void()> before;
        const char* word;
    } cases[] = {
        {"at program start", [] {}, ""},
        {"after GUI_Terms was seeded",
         [] {
             drop("GUI_Terms");
             core::CreateTableGUI_Terms();
         },
         "Kunde"},
        {"from the reference data",
         [] { core::setInterfaceWordsAccess([] { return QStringLiteral("Patient"); }, nullptr); },
         "Patient"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The hooks are reset in each case, so a word set by one case cannot reach the next.
        core::resetInterfaceWordsAccess();
        drop("AdrCategories");
        // The boxes are only recorded, because the cases show different sets of notices.
        RecordingPrompts prompts;
        c.before();
        core::CreateTableAdrCategories();
        EXPECT_EQ(values("SELECT adrcat_name FROM AdrCategories WHERE adrcat_id = 1"),
                  QStringList{QString::fromUtf8(c.word)});
    }
}

// Only Users rows with a non-empty short name become operators. Row 6 (empty Kurz) and row 7 (null
// Kurz) are left out; rows 4 and 9 are copied with their keys.
TEST_F(FirstUseTablesTest, OperatorsWithAShortNameAreTakenOverFromUsers) {
    drop("Bearbeiter");
    core::gDB.execute("CREATE TABLE Users (Kennummer LONG, Name TEXT(24), Kurz TEXT(3))");
    core::gDB.execute("INSERT INTO Users VALUES (4, 'Petra', 'PS')");
    core::gDB.execute("INSERT INTO Users VALUES (6, 'Ohne Kürzel', '')");
    core::gDB.execute("INSERT INTO Users (Kennummer, Name) VALUES (7, 'Null')");
    core::gDB.execute("INSERT INTO Users VALUES (9, 'Jonas', 'JB')");
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(extendedGerman("Bearbeiter")));
        core::CreateTableBearbeiter();
    }
    EXPECT_EQ(values("SELECT Kennummer & ' ' & Name & ' ' & Kurz FROM Bearbeiter ORDER BY "
                     "Kennummer"),
              (QStringList{"4 Petra PS", "9 Jonas JB"}));
    EXPECT_EQ(values("SELECT Count(*) FROM Users"), QStringList{"4"}) << "Users stays as it is";
}

// The current schema holds no legacy source table (Users for Bearbeiter, Preferences for
// tbl_preferences2). create() then shows an error box with no icon and the default title, yet
// still leaves the new table, with no rows. A second call is silent because the table now exists.
TEST_F(FirstUseTablesTest, LegacyTableMissingLeavesTheNewTableEmptyAfterTheErrorBox) {
    const struct {
        const char* table;
        std::function<void()> create;
        const char* message;
    } cases[] = {
        {"Bearbeiter", core::CreateTableBearbeiter,
         "Fehler beim Erstellen der Tabelle \"Bearbeiter\"\r\n\r\n"},
        {"tbl_preferences2", core::CreateTablePreferences2,
         "Error creating table \"tbl_preferences2\"\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromUtf8(c.table);
        drop(table);
        {
            PromptScript prompts;
            prompts.expectMessage(QString::fromUtf8(c.message));
            c.create();
            EXPECT_EQ(prompts.shown().at(0).icon, 0);
            EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Vesk"));  // no title of its own
        }
        EXPECT_TRUE(core::TableExists(table));
        EXPECT_EQ(values(QStringLiteral("SELECT Count(*) FROM %1").arg(table)), QStringList{"0"});
        PromptScript silent;  // the legacy data are not looked for again
        c.create();
    }
}

// A Preferences table that exists but holds no row is also reported as an error, and
// tbl_preferences2 stays with no rows.
TEST_F(FirstUseTablesTest, EmptyLegacyPreferencesAreReported) {
    drop("tbl_preferences2");
    core::gDB.execute("CREATE TABLE Preferences (Kennummer LONG, PraxisName TEXT(64))");
    PromptScript prompts;
    prompts.expectMessage("Error creating table \"tbl_preferences2\"");
    core::CreateTablePreferences2();
    EXPECT_EQ(values("SELECT Count(*) FROM tbl_preferences2"), QStringList{"0"});
}

// The single Preferences row of a legacy database becomes one tbl_preferences2 row per column.
// Each row has a type code, with the value in the matching typed column. The added NextBackup
// column is converted as well.
TEST_F(FirstUseTablesTest, LegacySettingsBecomeOneTypedRowEach) {
    LegacyDatabase legacy;  // its Preferences row is the one of the oldest version
    legacy.database().execute("ALTER TABLE Preferences ADD COLUMN NextBackup DATETIME");
    legacy.database().execute("UPDATE Preferences SET NextBackup = #03/04/2024 10:30:00#");
    // The program's connection is reset and reopened on the legacy file, so it no longer uses the
    // database made in SetUp.
    core::ResetDbConnectionState();
    ASSERT_TRUE(core::gDB_Open(legacy.path(), true));
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(extendedEnglish("tbl_preferences2")));
        core::CreateTablePreferences2();
    }
    // One string per setting. CDbl turns a date into its day number, with the time as a fraction
    // of a day, and Nz shows a missing date as '-'.
    const QString row =
        "SELECT prf_data_type & '|' & prf_text_value & '|' & prf_long_value & '|' & "
        "prf_bool_value & '|' & Nz(CDbl(prf_date_value), '-') & '|' & prf_single_value FROM "
        "tbl_preferences2 WHERE prf_name = ?";
    const struct {
        const char* name;
        const char* row;  // type | text | long | bool | date | single
    } cases[] = {
        {"Kennummer", "4||1|0|-|0"},    {"PraxisName", "10|Praxis O'Neill|0|0|-|0"},
        {"ShowWeekend", "1||0|-1|-|0"}, {"LastBackup", "8||0|0|-|0"},
        {"StartHour", "6||0|0|-|2"},    {"SlotMinutes", "4||15|0|-|0"},
        {"Fee", "4||12|0|-|0"},         {"FillSubsequentCelldetails", "4||0|-1|-|0"},
        {"Zoom", "6||0|0|-|1.25"},      {"NextBackup", "8||0|0|45355.4375|0"},
    };
    // For NextBackup, 10:30 is 10.5 of 24 hours, which gives the .4375 in 45355.4375. SlotMinutes
    // is type 4 with 15 in the long column and zero elsewhere, and O'Neill must keep its quote.
    for (const auto& c : cases) {
        db::Recordset r = core::gDB.openRecordset(row, db::RecordsetType::ForwardOnly,
                                                  {QString::fromUtf8(c.name)});
        ASSERT_FALSE(r.eof()) << c.name;
        EXPECT_EQ(r.fields(0).value().toString(), QString::fromUtf8(c.row)) << c.name;
    }
    // Ten rows, one per listed setting and no more.
    EXPECT_EQ(values("SELECT Count(*) FROM tbl_preferences2"), QStringList{"10"});
}

}  // namespace

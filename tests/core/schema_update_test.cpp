/*
 * Runs the schema update on a copy of the oldest database layout. It checks the messages it shows,
 * the columns, types, sizes and indexes it leaves, that every value survives, and how single steps
 * behave when they fail, are repeated, or meet a missing table or column. SchemaUpdateTest opens
 * the legacy file through the program's global connection, with English texts and an empty title,
 * and TearDown puts that global state back. RecordingPrompts collects the messages, while
 * PromptScript states the messages a block may show. Two tests put the file on a simulated share,
 * make the journal creation, a write or a read fail, and then check that the next run completes
 * the update.
 */
#include "core/schema_update.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/first_use_tables.h"
#include "core/new_database.h"
#include "core/table_checks.h"
#include "core/texts.h"
#include "core/unreachable_database.h"
#include "legacy_database.h"
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/temp_database.h"
#include "platform/ui/prompts.h"
#include "support/database_contents.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

namespace {

using vb::Variant;

// The program's connection on a database of the oldest schema, with English texts and the
// program title not loaded yet, as during the first start.
class SchemaUpdateTest : public ::testing::Test {
  protected:
    // Connection and text state are global, so each test starts from a reset. The title is
    // cleared, which is why every update message is titled "Update " with nothing after it.
    void SetUp() override {
        core::ResetDbConnectionState();
        core::resetInterfaceWordsAccess();
        core::setTextLanguage(QStringLiteral("EN"));
        savedTitle_ = core::gTitle;
        core::gTitle.clear();
        ASSERT_TRUE(core::gDB_Open(legacy_.path(), true));
    }
    // Undoes SetUp in reverse order, so a later test finds the saved title and no text language
    // left over.
    void TearDown() override {
        takeReportWindows();
        core::ResetDbConnectionState();
        core::resetInterfaceWordsAccess();
        core::gTitle = savedTitle_;
        core::setTextLanguage(QString());
    }

    // Reads the column's definition as the program's connection sees it now, after whatever the
    // test changed.
    static db::FieldDef field(const QString& table, const QString& column) {
        return core::gDB.tableDefs().item(table).fields().item(column);
    }
    // The values of one column of a query's rows, as texts ("<null>" for Null).
    static QStringList values(const QString& sql) {
        QStringList list;
        db::Recordset rows = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
        for (; !rows.eof(); rows.moveNext()) {
            const Variant v = rows.fields(0).value();
            list << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        }
        return list;
    }
    // Makes every UPDATE of the table fail, as a failure in the middle of a conversion.
    void failUpdatesOf(const QString& table) {
        // Uses a SQLite trigger that aborts every UPDATE with the text "injected failure", which
        // the tests then look for in the shown message. The trigger has a fixed name, so each test
        // drops it before calling this again.
        db::connectionOf(core::gDB).exec(
            QStringLiteral("CREATE TRIGGER fail_updates BEFORE UPDATE ON \"%1\" BEGIN "
                           "SELECT RAISE(ABORT, 'injected failure'); END")
                .arg(table));
    }

    // The oldest schema as the program's connection on the share, as its first start finds it.
    void openTheOldestOn(SimulatedShare& share) {
        // Both connections are closed before the file under the share is replaced. QFile::copy
        // does not overwrite an existing file, so the old copy is removed first.
        core::gDB.close();
        legacy_.database().close();
        const QString backing = share.backingPath(QStringLiteral("vesk.mdb"));
        QFile::remove(backing);
        ASSERT_TRUE(QFile::copy(legacy_.path(), backing));
        // The file is opened through the share's path, not the backing path, so that injected
        // failures reach the program's connection.
        ASSERT_TRUE(core::gDB_Open(share.path(QStringLiteral("vesk.mdb")), true));
    }

    // Supplies the oldest-schema file. Tests also use its own connection to add rows and run SQL
    // directly.
    LegacyDatabase legacy_;
    QString savedTitle_;
};

// The English text shown when a field is added, dropped or resized; it takes the table and column
// names.
QString changed(const char* table, const char* column) {
    return QStringLiteral("Your program settings of table \"%1\" were modified in field \"%2\".")
        .arg(QString::fromUtf8(table), QString::fromUtf8(column));
}

// The list is compared in order, so each message appears once and in the order the steps run.
// German and English texts stand exactly as the update shows them.
TEST_F(SchemaUpdateTest, OldestDatabaseIsBroughtUpToDateWithEachChangeAnnouncedOnce) {
    RecordingPrompts prompts;
    core::UpdateMDB();
    const QStringList expected = {
        changed("Termine", "Datum_Bearbeitung"),
        changed("Termine", "Name"),
        QString::fromUtf8("Ihre Konfiguration wurde um die Tabelle \"Wochentage\" ergänzt."),
        QString::fromUtf8("Ihre Voreinstellungen in Tabelle \"Termine\" wurden im Feld "
                          "\"AlarmDate\" ergänzt."),
        changed("Termine", "AlarmUser"),
        changed("Pages", "DisplayDays"),
        changed("Pages", "pg_min_duration_filter"),
        changed("Pages", "pg_apptype_filter"),
        changed("Pages", "page_order_id"),
        changed("Pages", "Resources"),
        changed("Status_Termin", "customer_required"),
        changed("Patienten", "adr_category_id"),
        changed("Patienten", "adr_account_nr"),
        changed("Patienten", "adr_imagefile"),
        changed("Patienten", "SMS_Reminder"),
        changed("Patienten", "Email_Reminder"),
        changed("Patienten", "disabled"),
        changed("Patienten", "eMail"),
        QStringLiteral("Die Tabelle \"Patienten\" wurde im Feld \"Vorwahl\" modifiziert."),
        changed("DocRooms", "myOrder"),
        changed("DocRooms", "Name"),
        changed("Termine", "AlarmSoundFile"),
        changed("Stations", "ReadOnly"),
        changed("Stations", "Connected"),
        changed("Stations", "LoginDate"),
        changed("Stations", "MainWindowPositions"),
        changed("Stations", "VisiblePages"),
        changed("Untersuchungen", "Preis"),
        changed("Untersuchungen", "Kurz"),
        QString::fromUtf8("Kalenderseitendefinition im Feld TableTimeDiff geändert."),
        QString::fromUtf8("Ihre Konfiguration wurde um die Tabelle \"GUI_Terms\" ergänzt."),
        QString::fromUtf8("Ihre Konfiguration wurde um die Tabelle \"AdrCategories\" ergänzt."),
        QString::fromUtf8("Ihre Konfiguration wurde in der Kunden-Tabelle im Feld \"Strasse\" "
                          "geändert."),
        QString::fromUtf8("Ihre Konfiguration wurde um die Tabelle \"Bearbeiter\" ergänzt."),
        QStringLiteral("Your configuration was extended with table \"tbl_termin_changelog\"."),
        QStringLiteral(
            "Your configuration was extended with table \"tbl_treatment_documentation\"."),
        QStringLiteral(
            "Your configuration was extended with table \"tbl_treatment_documentation_type\"."),
        QStringLiteral("Your configuration was extended with table \"tbl_preferences2\"."),
    };
    EXPECT_EQ(prompts.texts(), expected);
    // Every message uses the information icon. Its title is "Update " followed by the empty
    // program title.
    for (const ui::PromptRequest& shown : prompts.shown()) {
        EXPECT_EQ(shown.icon, ui::vbInformation) << shown.text.toStdString();
        EXPECT_EQ(shown.title, QStringLiteral("Update ")) << shown.text.toStdString();
    }
    EXPECT_TRUE(core::gDBOpenOK);

    // A second run on the same connection finds nothing left to change and shows nothing.
    prompts.clear();
    core::UpdateMDB();
    EXPECT_EQ(prompts.texts(), QStringList()) << "a second start says nothing";
}

TEST_F(SchemaUpdateTest, UpdatedDatabaseHasTheColumnsOfTheCurrentSchema) {
    RecordingPrompts prompts;
    // Called before the checks so that the definitions read below are the updated ones.
    core::UpdateMDB();
    // The columns that the update adds, converts or resizes, and every column of the tables
    // it creates, stand as in the current schema.
    const QStringList updatedColumns = {"Termine.Datum_Bearbeitung",
                                        "Termine.Name",
                                        "Termine.AlarmDate",
                                        "Termine.AlarmUser",
                                        "Termine.AlarmSoundFile",
                                        "Pages.DisplayDays",
                                        "Pages.pg_min_duration_filter",
                                        "Pages.pg_apptype_filter",
                                        "Pages.page_order_id",
                                        "Pages.Resources",
                                        "Pages.TableTimeDiff",
                                        "Status_Termin.customer_required",
                                        "Patienten.adr_category_id",
                                        "Patienten.adr_account_nr",
                                        "Patienten.adr_imagefile",
                                        "Patienten.SMS_Reminder",
                                        "Patienten.Email_Reminder",
                                        "Patienten.disabled",
                                        "Patienten.eMail",
                                        "Patienten.Strasse",
                                        "DocRooms.myOrder",
                                        "DocRooms.Name",
                                        "Stations.ReadOnly",
                                        "Stations.LoginDate",
                                        "Stations.MainWindowPositions",
                                        "Stations.VisiblePages",
                                        "Untersuchungen.Preis",
                                        "Untersuchungen.Kurz"};
    // Every column of each table the update creates is added, so a new table is checked in full
    // against the current schema.
    QStringList checked = updatedColumns;
    for (const char* table :
         {"Wochentage", "GUI_Terms", "AdrCategories", "Bearbeiter", "tbl_termin_changelog",
          "tbl_treatment_documentation", "tbl_treatment_documentation_type", "tbl_preferences2"}) {
        for (const core::SchemaColumn& c : core::schemaTable(QString::fromUtf8(table))->columns)
            checked << QString::fromUtf8(table) + QLatin1Char('.') + c.name;
    }
    // Each entry is split at its first dot into table and column, for example "Pages.Resources"
    // into "Pages" and "Resources".
    for (const QString& name : checked) {
        const QString table = name.section(QLatin1Char('.'), 0, 0);
        const QString column = name.section(QLatin1Char('.'), 1);
        const core::SchemaColumn* expected = core::schemaTable(table)->column(column);
        ASSERT_NE(expected, nullptr) << name.toStdString();
        ASSERT_TRUE(core::FieldExists(table, column)) << name.toStdString();
        const db::FieldDef actual = field(table, column);
        EXPECT_EQ(actual.type(), expected->type) << name.toStdString();
        // Only text columns are compared by size, because for other types the schema's size is not
        // compared.
        if (expected->type == db::dbText) {
            EXPECT_EQ(actual.size(), expected->size) << name.toStdString();
        }
    }
    // Columns that the update merged, renamed or dropped must be gone.
    for (const char* gone : {"Patienten.Vorwahl", "Patienten.straße", "Stations.Connected"}) {
        const QString name = QString::fromUtf8(gone);
        EXPECT_FALSE(core::FieldExists(name.section('.', 0, 0), name.section('.', 1))) << gone;
    }
    EXPECT_FALSE(core::gDB.tableDefs().item("Stations").indexes().contains("Connected"));
    EXPECT_TRUE(field("Patienten", "eMail").allowZeroLength());
    EXPECT_TRUE(field("Untersuchungen", "Kurz").allowZeroLength());
    // The renamed street column does not accept empty text, while eMail and Kurz do.
    EXPECT_FALSE(field("Patienten", "Strasse").allowZeroLength());
    EXPECT_TRUE(core::gDB.tableDefs().item("Termine").indexes().contains("AlarmDateIndex"));
    // The street index moved to the new column with its name.
    EXPECT_EQ(core::gDB.tableDefs().item("Patienten").indexes().item("Strasse_alt").fields(),
              QStringList{"Strasse"});
    // No temporary "AltesFeld" column is left behind by the conversions.
    EXPECT_FALSE(core::FieldExists("Pages", "AltesFeld"));
    EXPECT_FALSE(core::FieldExists("Patienten", "AltesFeld"));
}

// Each query reads one column, one text per row, with "<null>" for Null. The area code is joined
// into Telefon only where one was present: "089" and "123" give "089 - 123", while "4567" and
// "999" stay as they were.
TEST_F(SchemaUpdateTest, UpdateKeepsEveryValue) {
    RecordingPrompts prompts;
    core::UpdateMDB();
    const struct {
        const char* sql;
        QStringList values;
    } cases[] = {
        {"SELECT Telefon FROM Patienten ORDER BY Kennummer", {"089 - 123", "4567", "999"}},
        {"SELECT Strasse FROM Patienten ORDER BY Kennummer",
         {QString::fromUtf8("Hauptstraße 1"), "Long Lane 12, Building 7", "<null>"}},
        {"SELECT eMail FROM Patienten ORDER BY Kennummer",
         {"anna@example.org", "<null>", "<null>"}},
        {"SELECT Nachname FROM Patienten WHERE Strasse LIKE 'Haupt*'", {"Huber"}},
        {"SELECT Resources FROM Pages ORDER BY Kennummer", {"D1;D2;D3;", "<null>"}},
        {"SELECT TableTimeDiff FROM Pages ORDER BY Kennummer", {"15", "240"}},
        {"SELECT DisplayDays FROM Pages ORDER BY Kennummer", {"28", "28"}},
        {"SELECT page_order_id FROM Pages ORDER BY Kennummer", {"0", "0"}},
        {"SELECT Name FROM DocRooms", {"Dr. Adler"}},
        {"SELECT Kurz FROM Untersuchungen", {"MAS"}},
        {"SELECT VisiblePages FROM Stations", {"P1;P2;"}},
        {"SELECT ReadOnly FROM Stations", {"False"}},
        {"SELECT Name FROM Termine ORDER BY Kennummer", {"", ""}},
        {"SELECT AlarmUser FROM Termine ORDER BY Kennummer", {"0", "0"}},
        {"SELECT Datum_Bearbeitung FROM Termine ORDER BY Kennummer", {"<null>", "<null>"}},
        {"SELECT Info FROM Termine ORDER BY Kennummer", {"Kontrolle", "<null>"}},
        {"SELECT adr_category_id FROM Patienten ORDER BY Kennummer", {"0", "0", "0"}},
        {"SELECT Name FROM Bearbeiter ORDER BY Kennummer", {"Petra Sommer", "Jonas Berg"}},
        {"SELECT adrcat_name FROM AdrCategories ORDER BY adrcat_id",
         {"Kunde", "Mitarbeiter", "Lieferant"}},
        {"SELECT prf_data_type FROM tbl_preferences2 WHERE prf_name = "
         "'FillSubsequentCelldetails'",
         {"4"}},
        {"SELECT prf_text_value FROM tbl_preferences2 WHERE prf_name = 'PraxisName'",
         {"Praxis O'Neill"}},
        {"SELECT Count(*) FROM Wochentage", {"7"}},
        {"SELECT Count(*) FROM GUI_Terms", {"6"}},
    };
    // The query text is streamed into the failure message, so a failing case can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(values(QString::fromUtf8(c.sql)), c.values) << c.sql;
    // TableTimeDiff is now an integer, which also holds the 240 read above.
    EXPECT_EQ(field("Pages", "TableTimeDiff").type(), db::dbInteger);
}

// Before the update, the required-table check fails and names only Bearbeiter. After the update,
// the new table holds the two rows and the check passes without a message.
TEST_F(SchemaUpdateTest, RequiredTableCheckListsBearbeiterUntilTheUpdateMakesIt) {
    {
        PromptScript prompts;
        prompts.expectMessage(
            PromptScript::exactly("ALERT : The following tables could not be found in the "
                                  "database.\r\nPlease restore a backup copy of your database,\r\n"
                                  "or contact the manufacturer of this software.\r\n\r\n"
                                  "Bearbeiter\r\n"));
        EXPECT_FALSE(core::CheckRequiredTables());
    }
    {
        RecordingPrompts prompts;
        core::UpdateMDB();
    }
    EXPECT_EQ(values("SELECT Kennummer & ' ' & Kurz FROM Bearbeiter ORDER BY Kennummer"),
              (QStringList{"4 PS", "7 JB"}));
    PromptScript silent;
    EXPECT_TRUE(core::CheckRequiredTables());
}

TEST_F(SchemaUpdateTest, AppointmentsMarkedForPurgingGoOnlyOnADatabaseWithoutAccountNumbers) {
    // On a database without adr_account_nr, the cleanup deletes the appointments with Anwesend =
    // 254. Two rows remain, and none of them is marked.
    core::CheckUpgradeCleanup();
    EXPECT_EQ(values("SELECT Count(*) FROM Termine"), QStringList{"2"});
    EXPECT_EQ(values("SELECT Count(*) FROM Termine WHERE Anwesend = 254"), QStringList{"0"});

    RecordingPrompts prompts;
    // Once the account column exists, the cleanup no longer purges: a newly marked row stays,
    // counted as 1.
    core::AddFieldIfMissing("Patienten", "adr_account_nr", db::dbText, 64, {}, core::kAddField);
    legacy_.row("Termine", {{"Anwesend", Variant::fromByte(254)}});
    core::CheckUpgradeCleanup();
    EXPECT_EQ(values("SELECT Count(*) FROM Termine WHERE Anwesend = 254"), QStringList{"1"});
}

// One call of the share that fails as the appointments marked for purging are deleted, at the
// first start on a database from before the account numbers: the update is told failed
// before it adds that column, by which a later start would take the purge as done, and the
// next start purges them. Marked rows never stay for good.
TEST_F(SchemaUpdateTest, AFailedPurgeStopsTheUpdateAndTheNextStartPurges) {
    // Skips where no share can be simulated on this machine.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // Declared after the share, so it is destroyed first and the connection closes while the share
    // is still there.
    const auto closeFirst = qScopeGuard([] { core::ResetDbConnectionState(); });
    const struct {
        const char* what;
        SimulatedShare::Call call;
        const char* file;
    } failures[] = {
        {"the journal", SimulatedShare::Call::Create, "vesk.mdb-journal"},
        {"a write", SimulatedShare::Call::Write, "vesk.mdb"},
    };
    // The first case fails the creation of the journal file, the second a write to the database
    // file.
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.what);
        openTheOldestOn(share);
        ASSERT_EQ(values("SELECT Count(*) FROM Termine WHERE Anwesend = 254"), QStringList{"1"});
        // Fails only the first matching call. The returned rule is used later to count how many
        // calls failed.
        const int rule = share.failCall(failure.call, QLatin1String(failure.file), 1);
        RecordingPrompts prompts;
        // The failed purge must surface as a nonzero error from the update, not be swallowed by
        // it.
        EXPECT_NE(db::testing::errorNumber([] { core::UpdateMDB(); }), 0);
        share.clearCallRules();
        EXPECT_EQ(share.callsFailed(rule), 1u);
        // The account column is still missing. Its presence would mark the purge as done, so the
        // next start would skip it.
        EXPECT_FALSE(
            core::FieldExists(QStringLiteral("Patienten"), QStringLiteral("adr_account_nr")));
        // With the share working again, the next run purges the marked row, leaves one appointment
        // fewer, and adds the column.
        core::UpdateMDB();
        EXPECT_EQ(values("SELECT Count(*) FROM Termine WHERE Anwesend = 254"), QStringList{"0"});
        EXPECT_EQ(values("SELECT Count(*) FROM Termine"),
                  QStringList{QString::number(LegacyDatabase::kTermineRows - 1)});
        EXPECT_TRUE(
            core::FieldExists(QStringLiteral("Patienten"), QStringLiteral("adr_account_nr")));
    }
}

// Each conversion fails at its copy: the column, its type, its size and its values stay.
TEST_F(SchemaUpdateTest, FailureInTheMiddleOfAConversionLeavesTheColumnAsItWas) {
    // Each case gives the step, the table and column it converts, the prefix of its error message,
    // and the type, size and values the column must keep.
    const struct {
        const char* name;
        const char* table;
        const char* column;
        std::function<void()> step;
        const char* message;
        int type;
        int size;
        const char* valuesSql;
        QStringList values;
    } cases[] = {
        {"resize",
         "Pages",
         "Resources",
         [] { core::ResizeTextField("Pages", "Resources", 255); },
         "Error while changing settings for the new software version in table \"Pages\" in "
         "field \"Resources\"",
         db::dbText,
         100,
         "SELECT Resources FROM Pages ORDER BY Kennummer",
         {"D1;D2;D3;", "<null>"}},
        {"byte to integer",
         "Pages",
         "TableTimeDiff",
         [] { core::ConvertTableTimeDiff(); },
         "Fehler beim Ändern der Kalenderseitendefinition im Feld TableTimeDiff",
         db::dbByte,
         1,
         "SELECT TableTimeDiff FROM Pages ORDER BY Kennummer",
         {"15", "240"}},
        {"street",
         "Patienten",
         "straße",
         [] { core::RenameStrasseField(); },
         "Fehler beim Ändern der Kunden-Tabelle ",
         db::dbText,
         40,
         "SELECT [straße] FROM Patienten ORDER BY Kennummer",
         {"Hauptstraße 1", "Long Lane 12, Building 7", "<null>"}},
        {"area code",
         "Patienten",
         "Vorwahl",
         [] { core::MergeVorwahlIntoTelefon(); },
         "Fehler beim Ändern des Feldes \"Vorwahl\" in der Tabelle \"Patienten\"",
         db::dbText,
         10,
         "SELECT Vorwahl & '|' & Telefon FROM Patienten ORDER BY Kennummer",
         {"089|123", " |4567", "|999"}},
        {"memo",
         "Patienten",
         "Info",
         [] { core::ConvertTextToMemo("Patienten", "Info"); },
         "Fehler beim Ändern der Text-Felder in Memo-Felder",
         db::dbText,
         255,
         "SELECT Nachname FROM Patienten ORDER BY Kennummer",
         {"Huber", "O'Brien", "Meier"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The conversions are expected to write through an UPDATE on the table, so this trigger
        // makes each one fail at its copy.
        failUpdatesOf(QString::fromUtf8(c.table));
        {
            RecordingPrompts prompts;
            c.step();
            // Exactly one message is shown, and it carries the database's own error text.
            ASSERT_EQ(prompts.shown().size(), 1u);
            EXPECT_TRUE(prompts.shown().front().text.startsWith(QString::fromUtf8(c.message)))
                << prompts.shown().front().text.toStdString();
            EXPECT_TRUE(prompts.shown().front().text.contains("injected failure"));
        }
        const db::FieldDef column = field(QString::fromUtf8(c.table), QString::fromUtf8(c.column));
        EXPECT_EQ(column.type(), c.type);
        EXPECT_EQ(column.size(), c.size);
        // A failed conversion removes its temporary column.
        EXPECT_FALSE(core::FieldExists(QString::fromUtf8(c.table), "AltesFeld"));
        QStringList expected;
        for (const QString& v : c.values)
            expected << v;
        EXPECT_EQ(values(QString::fromUtf8(c.valuesSql)), expected);
        // Dropped so that the next case starts without the trigger.
        db::connectionOf(core::gDB).exec("DROP TRIGGER fail_updates");
    }
    // The index of the street column survived the failed conversion.
    EXPECT_EQ(core::gDB.tableDefs().item("Patienten").indexes().item("Strasse_alt").fields(),
              QStringList{QString::fromUtf8("straße")});
    // Without the failure the next start converts.
    RecordingPrompts prompts;
    // With the trigger gone, the same resize succeeds and the values are kept, as a later start
    // would see them.
    core::ResizeTextField("Pages", "Resources", 255);
    EXPECT_EQ(field("Pages", "Resources").size(), 255);
    EXPECT_EQ(values("SELECT Resources FROM Pages ORDER BY Kennummer"),
              (QStringList{"D1;D2;D3;", "<null>"}));
}

// Adds one column per case to DocRooms, which has a single row, and reads what that row got. A
// text default of "0" leaves it empty, while "ab" fills it. Empty defaults give Null for a date,
// False for a boolean and 0 for a long.
TEST_F(SchemaUpdateTest, AddFieldIfMissingGivesExistingRowsTheirValue) {
    const struct {
        const char* column;
        int type;
        int size;
        const char* defaultValue;
        const char* expected;  // the value of the existing row
    } cases[] = {
        {"t_one_char", db::dbText, 20, "0", ""},
        {"t_two_chars", db::dbText, 20, "ab", "ab"},
        {"t_empty", db::dbText, 20, "", ""},
        {"d_empty", db::dbDate, 0, "", "<null>"},
        {"d_date", db::dbDate, 0, "2024-03-04", "2024-03-04"},
        {"b_empty", db::dbBoolean, 0, "", "False"},
        {"b_true", db::dbBoolean, 0, "True", "True"},
        {"i_28", db::dbInteger, 0, "28", "28"},
        {"l_empty", db::dbLong, 0, "", "0"},
        {"c_price", db::dbCurrency, 0, "2.5", "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Each added column shows exactly one message, naming the table and the column.
        RecordingPrompts prompts;
        EXPECT_TRUE(core::AddFieldIfMissing("DocRooms", QString::fromUtf8(c.column), c.type,
                                            static_cast<quint8>(c.size),
                                            QString::fromUtf8(c.defaultValue), core::kAddField));
        EXPECT_EQ(prompts.texts(), QStringList{changed("DocRooms", c.column)});
        const db::FieldDef added = field("DocRooms", QString::fromUtf8(c.column));
        EXPECT_EQ(added.type(), c.type);
        if (c.type == db::dbText) {
            EXPECT_EQ(added.size(), c.size);
            EXPECT_TRUE(added.allowZeroLength());
        }
        // Dates are read through Format as yyyy-mm-dd, so the comparison does not depend on the
        // locale's date form.
        const QString read = c.type == db::dbDate ? QStringLiteral("Format([%1], 'yyyy-mm-dd')")
                                                  : QStringLiteral("[%1]");
        EXPECT_EQ(values(QStringLiteral("SELECT %1 FROM DocRooms").arg(read.arg(c.column))),
                  QStringList{QString::fromUtf8(c.expected)});
    }
    // A row added afterwards takes the column default.
    legacy_.row("DocRooms", {{"Kennummer", 2}, {"Name", "Raum 2"}});
    // A row inserted later reads "28||0": i_28 gives 28, t_two_chars is empty, and b_empty is 0.
    EXPECT_EQ(values("SELECT i_28 & '|' & t_two_chars & '|' & b_empty FROM DocRooms WHERE "
                     "Kennummer = 2"),
              QStringList{"28||0"});
}

// No case may show a message, and each returns false: present, absent, missing table, empty table
// name, and a name that differs only in case.
TEST_F(SchemaUpdateTest, AddFieldIfMissingIsSilentWhenThereIsNothingToDo) {
    PromptScript silent;
    const struct {
        const char* table;
        const char* column;
        qint16 mode;
    } cases[] = {
        {"Pages", "Name", core::kAddField},        // present already
        {"Pages", "Nothing", core::kDropField},    // absent already
        {"NoSuchTable", "Name", core::kAddField},  // table missing
        {"", "Name", core::kAddField},             // no table named
        {"Pages", "name", core::kAddField},        // names compare without regard to case
    };
    for (const auto& c : cases)
        EXPECT_FALSE(core::AddFieldIfMissing(
            QString::fromUtf8(c.table), QString::fromUtf8(c.column), db::dbText, 20, {}, c.mode))
            << c.table << "." << c.column;
}

// Dropping Connected also removes the index of the same name, and the other data of Stations
// stays.
TEST_F(SchemaUpdateTest, DroppingAColumnDropsTheIndexThatStartsWithIt) {
    RecordingPrompts prompts;
    EXPECT_TRUE(
        core::AddFieldIfMissing("Stations", "Connected", db::dbBoolean, 0, {}, core::kDropField));
    EXPECT_EQ(prompts.texts(), QStringList{changed("Stations", "Connected")});
    EXPECT_FALSE(core::FieldExists("Stations", "Connected"));
    EXPECT_FALSE(core::gDB.tableDefs().item("Stations").indexes().contains("Connected"));
    EXPECT_EQ(values("SELECT MachineName FROM Stations"), QStringList{"PC1"});
}

// A unique index on the column makes the copy keep its index definition, which is checked below.
TEST_F(SchemaUpdateTest, ResizeNeverCutsAValueAndThenStaysQuiet) {
    legacy_.database().execute("CREATE TABLE Extra (Kennummer LONG, Code TEXT(60))");
    legacy_.row("Extra", {{"Kennummer", 1}, {"Code", QString(40, QLatin1Char('x'))}});
    legacy_.database().execute("CREATE UNIQUE INDEX CodeIndex ON Extra (Code)");
    {
        RecordingPrompts prompts;
        // Asked to shrink to 30 while a value is 40 long, the column ends at 40, the longest
        // value. The change is still announced, and the text and the unique index stay.
        core::ResizeTextField("Extra", "Code", 30);
        EXPECT_EQ(prompts.texts(), QStringList{changed("Extra", "Code")});
    }
    EXPECT_EQ(field("Extra", "Code").size(), 40);
    EXPECT_EQ(values("SELECT Code FROM Extra"), QStringList{QString(40, QLatin1Char('x'))});
    const db::IndexDef index = core::gDB.tableDefs().item("Extra").indexes().item("CodeIndex");
    EXPECT_TRUE(index.unique());
    EXPECT_EQ(index.fields(), QStringList{"Code"});
    {
        // A second call with the same size finds the column as it would make it and shows nothing.
        PromptScript silent;
        core::ResizeTextField("Extra", "Code", 30);
    }
    // Once the long value is gone, the column shrinks to the size asked for.
    legacy_.database().execute("UPDATE Extra SET Code = 'short'");
    RecordingPrompts prompts;
    // With the longest value now 5 characters, the column can shrink to the 30 asked for.
    core::ResizeTextField("Extra", "Code", 30);
    EXPECT_EQ(field("Extra", "Code").size(), 30);
    EXPECT_EQ(values("SELECT Code FROM Extra"), QStringList{"short"});
}

// Each step, run on a name that does not exist, shows exactly one message that starts with its
// error text.
TEST_F(SchemaUpdateTest, StepsOnAMissingTableOrColumnShowTheirFailure) {
    const struct {
        const char* name;
        std::function<void()> step;
        const char* message;
    } cases[] = {
        {"resize", [] { core::ResizeTextField("NoSuchTable", "Name", 30); },
         "Error while changing settings for the new software version in table \"NoSuchTable\" "
         "in field \"Name\""},
        {"zero length", [] { core::SetAllowZeroLength("Pages", "NoSuchColumn"); },
         "Error while changing table  \"Pages\" in field \"NoSuchColumn\":AllowZeroLength"},
        {"memo", [] { core::ConvertTextToMemo("Pages", "NoSuchColumn"); },
         "Fehler beim Ändern der Text-Felder in Memo-Felder"},
    };
    for (const auto& c : cases) {
        RecordingPrompts prompts;
        c.step();
        ASSERT_EQ(prompts.shown().size(), 1u) << c.name;
        EXPECT_TRUE(prompts.shown().front().text.startsWith(QString::fromUtf8(c.message)))
            << prompts.shown().front().text.toStdString();
    }
    // TableTimeDiff is dropped through the legacy connection, so the conversion finds no column to
    // convert.
    legacy_.database().execute("ALTER TABLE Pages DROP COLUMN TableTimeDiff");
    RecordingPrompts prompts;
    core::ConvertTableTimeDiff();
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_TRUE(prompts.shown().front().text.startsWith(
        QString::fromUtf8("Fehler beim Ändern der Kalenderseitendefinition")));
    // That message has icon 0.
    EXPECT_EQ(prompts.shown().front().icon, 0);
}

// The two new rows join the three from the legacy file. A Null area code leaves "55" alone. "0049
// 8031", " - " and "123456789012" make 9 + 3 + 12 = 24 characters, which is why Telefon grows to
// 24.
TEST_F(SchemaUpdateTest, AreaCodeIsPutInFrontOfThePhoneNumber) {
    legacy_.row("Patienten",
                {{"Nachname", "Null"}, {"Vorwahl", Variant::null()}, {"Telefon", "55"}});
    legacy_.row("Patienten",
                {{"Nachname", "Long"}, {"Vorwahl", "0049 8031"}, {"Telefon", "123456789012"}});
    RecordingPrompts prompts;
    core::MergeVorwahlIntoTelefon();
    EXPECT_EQ(prompts.texts(),
              QStringList{"Die Tabelle \"Patienten\" wurde im Feld \"Vorwahl\" modifiziert."});
    EXPECT_EQ(values("SELECT Telefon FROM Patienten ORDER BY Kennummer"),
              (QStringList{"089 - 123", "4567", "999", "55", "0049 8031 - 123456789012"}));
    // Telefon grew to hold the longest joined number.
    EXPECT_EQ(field("Patienten", "Telefon").size(), 24);
    EXPECT_FALSE(core::FieldExists("Patienten", "Vorwahl"));
}

TEST_F(SchemaUpdateTest, LongStreetKeepsItsLength) {
    // 37 characters, so the renamed column must be at least that long to hold it.
    const QString street = QStringLiteral("Long Lane 1234567890 Building 1234567");  // 37
    legacy_.row("Patienten", {{QString::fromUtf8("straße"), street}});
    RecordingPrompts prompts;
    core::RenameStrasseField();
    // The new Strasse column takes the length of the longest street, 37, so no value is cut.
    EXPECT_EQ(field("Patienten", "Strasse").size(), 37);
    EXPECT_TRUE(values("SELECT Strasse FROM Patienten").contains(street));
}

// The first call shows one information message. The second finds zero length already allowed and
// must stay silent.
TEST_F(SchemaUpdateTest, ZeroLengthIsAllowedOnce) {
    {
        PromptScript prompts;
        prompts.expectMessage(PromptScript::exactly(
            "The table \"Patienten\" was corrected in field \"Nachname\":AllowZeroLength"));
        core::SetAllowZeroLength("Patienten", "Nachname");
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
    }
    EXPECT_TRUE(field("Patienten", "Nachname").allowZeroLength());
    PromptScript silent;
    core::SetAllowZeroLength("Patienten", "Nachname");
}

TEST_F(SchemaUpdateTest, TitleCarriesTheProgramTitleOnceItIsLoaded) {
    // Once a title is loaded, messages are titled "Update " followed by it.
    core::gTitle = QStringLiteral("Vesk");
    RecordingPrompts prompts;
    core::AddFieldIfMissing("Pages", "DisplayDays", db::dbInteger, 0, "28", core::kAddField);
    ASSERT_EQ(prompts.shown().size(), 1u);
    EXPECT_EQ(prompts.shown().front().title, QStringLiteral("Update Vesk"));
}

// With the connection closed, the update shows nothing, and adding a field does nothing and
// returns false.
TEST_F(SchemaUpdateTest, UnusableDatabaseIsLeftAlone) {
    core::gDB.close();
    PromptScript silent;
    core::UpdateMDB();
    EXPECT_FALSE(core::AddFieldIfMissing("Pages", "X", db::dbLong, 0, {}, core::kAddField));
}

// A database made by CreateNewDatabase already has the current schema. Updating it shows nothing,
// the required tables pass, and the open state stays valid.
TEST(SchemaUpdateOfCurrentDatabase, DatabaseOfTheCurrentVersionPassesWithoutMessage) {
    core::ResetDbConnectionState();
    QTemporaryDir folder(db::testing::temporaryFolderTemplate());
    const QString path = folder.filePath(QStringLiteral("vesk.mdb"));
    core::CreateNewDatabase(path, {});
    ASSERT_TRUE(core::gDB_Open(path, true));
    {
        PromptScript silent;
        core::UpdateMDB();
        EXPECT_TRUE(core::CheckRequiredTables());
    }
    EXPECT_TRUE(core::gDBOpenOK);
    core::ResetDbConnectionState();
}

// The oldest schema on a network share that drops at a read of the update: the update
// raises the drop (it shows no failure of its own), the next run does what is left, and in
// all each change is announced once and the file ends as an update that ran whole leaves it.
TEST_F(SchemaUpdateTest, AnUpdateCutByADropIsFinishedByTheNextRun) {
    // Skips where no share can be simulated on this machine.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // The program's connection to the share is closed before the share goes.
    const auto closeFirst = qScopeGuard([] { core::ResetDbConnectionState(); });
    // Each pass copies the oldest file back, so every drop point starts from the same database.
    const auto openTheOldest = [&] { openTheOldestOn(share); };
    // What an update that ran whole announces and leaves, and how many reads it makes.
    openTheOldest();
    // A rule with nth 0 is set only to count the reads of the file during a full run; callsSeen
    // reads that count below.
    int rule = share.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), 0);
    QStringList announced;
    {
        RecordingPrompts prompts;
        core::UpdateMDB();
        announced = prompts.texts();
    }
    // The read count and a dump of the updated file are what each interrupted pass must end up
    // matching.
    const int reads = static_cast<int>(share.callsSeen(rule));
    const QString updated = DatabaseContents(core::gDB);
    share.clearCallRules();

    // A drop in the key check, one in the steps and one in the tables made on first use.
    for (const int nth : {5, reads / 3, reads * 3 / 4}) {
        SCOPED_TRACE(testing::Message() << "read " << nth << " of " << reads);
        openTheOldest();
        // The nth read fails once, and then the whole share drops.
        rule = share.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), nth, 1,
                              SimulatedShare::Then::ShareDrops);
        RecordingPrompts prompts;
        try {
            core::UpdateMDB();
            ADD_FAILURE() << "the drop was not raised";
        } catch (const db::DbError& error) {
            // The drop must come out of the update as an error that means the database cannot be
            // reached.
            EXPECT_TRUE(core::CannotReachDatabase(error)) << error.text().toStdString();
        }
        EXPECT_EQ(share.callsFailed(rule), 1u);
        // The share comes back before the second run, which must complete the remaining steps.
        share.fail(SimulatedShare::Fail::Off);
        share.clearCallRules();
        core::UpdateMDB();
        // Messages from both runs together equal those of a single full run, so no change is
        // announced twice or lost.
        EXPECT_EQ(prompts.texts(), announced);
        EXPECT_TRUE(core::gDBOpenOK);
        EXPECT_EQ(DatabaseContents(core::gDB), updated);
        core::gDB.close();
        // Stops at the first failing drop point, since later passes would start from a broken
        // state.
        if (HasFailure())
            return;
    }
}
}  // namespace

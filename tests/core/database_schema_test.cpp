/*
 * Checks that createDatabaseSchema builds what the program needs, against two references: a
 * hand-written list of used columns with type codes, and the schema description returned by
 * core::databaseSchema(). Further tests check named indexes, column defaults of new rows and the
 * list of required tables. They also check that CreateMissingIndexes upgrades an older file once,
 * and that tables and columns are found by name regardless of case. The schema tests share one
 * database file built once per suite. Rows inserted by one test stay in that file for the tests
 * that run after it.
 */
#include "core/database_schema.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/db/base/field_type.h"
#include "platform/db/database.h"

namespace {

// A new database file with the whole schema, shared by the tests of this file.
class DatabaseSchemaTest : public ::testing::Test {
  protected:
    // Built once for the suite so that every schema test reads the same file; the static pointers
    // let TearDownTestSuite choose the order of destruction.
    static void SetUpTestSuite() {
        folder_ = new QTemporaryDir;
        const QString path = folder_->filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path);
        database_ = new db::Database;
        database_->open(path);
        core::createDatabaseSchema(*database_);
    }
    static void TearDownTestSuite() {
        // The database object is destroyed before the temporary folder that holds its file is
        // removed.
        delete database_;
        delete folder_;
    }
    static db::Database& database() { return *database_; }

  private:
    static inline QTemporaryDir* folder_ = nullptr;
    static inline db::Database* database_ = nullptr;
};

// The columns that the program reads and writes, with their types: L Long, I Integer,
// B Byte, N any whole number, Y Yes/No, D Date, C Currency, S Single, T Text (T64: of 64
// characters), X Text or Memo; a trailing "+" asks for an AutoNumber.
struct ExpectedTable {
    const char* table;
    const char* columns;
};

// Each entry lists "Name:Code" pairs separated by blanks, decoded by hasType below; a column
// missing from the table fails the test.
const ExpectedTable kExpected[] = {
    {"Termine",
     "Kennummer:L+ Datum_Beginn:D Datum_Ende:D Datum_Bearbeitung:D Patient_Id:L Name:T64 "
     "Resources:T Info:T255 Farb_Id:N Status_Id:N Bearbeiter_Id:N Anwesend:B Basic:Y "
     "Arrival_Id:L AlarmDate:D AlarmUser:I AlarmSoundFile:T255"},
    {"Patienten",
     "Kennummer:L+ PatId:L PatId2:L New:Y Nachname:T Vorname:T Firma:T Strasse:T36 PLZ:T "
     "Ort:T Land:T Telefon:T Telefon2:T Fax:T Mobilfunk:T eMail:T255 Info:T "
     "adr_account_nr:T64 Geburtsdatum:D Geschlecht:N adr_category_id:L adr_imagefile:T255 "
     "SMS_Reminder:Y Email_Reminder:Y disabled:Y ACHTUNG:Y"},
    {"DocRooms", "Kennummer:L Name:T128 Type:B myOrder:I Farb_id:L"},
    {"Untersuchungen",
     "Kennummer:L Name:T kurz:T30 myOrder:I Room_Id:I Doc_Id:I Dauer:D Farb_id:I Preis:C "
     "Notiz:T"},
    {"Stations",
     "Kennummer:L+ MachineName:T50 Name:T LoginDate:D ReadOnly:Y TableAutosizeRows:Y "
     "TableMergeRows:Y StartupForm:I VisiblePages:T255 DesktopLink:Y Autostart:Y "
     "ShowBirthdays_on_startup:Y DB_keep_closed:Y MainWindowPositions:T32"},
    {"Bearbeiter", "Kennummer:L Name:T24 Kurz:T3"},
    {"Pages",
     "Kennummer:L Name:T Resources:T255 PageType:B page_order_id:I TableTimeDiff:I "
     "ZeitBeginn:D ZeitEnde:D DisplayDays:I pg_min_duration_filter:I pg_apptype_filter:T64"},
    {"Farben", "Kennummer:L Name:T"},
    {"Status_Termin",
     "Kennummer:L Bezeichnung:T Color:N CollisionAllowed:Y No_Pats:Y customer_required:Y"},
    {"Wochentage", "Kennummer:L Tag:T16 enabled:Y Doc_Id:L"},
    {"GUI_Terms", "gui_term_id:L gui_term_name:T32 Singular:T32 Plural:T32 GenitivSingular:T32"},
    {"AdrCategories", "adrcat_id:L adrcat_name:T32"},
    {"Memos", "Kennummer:N Notizen:X"},
    {"Textbausteine", "Kennummer:N myText:X"},
    {"tbl_preferences2",
     "prf_name:T32 prf_data_type:L prf_user_id:L prf_text_value:T255 prf_long_value:L "
     "prf_bool_value:Y prf_date_value:D prf_single_value:S"},
    {"tbl_termin_changelog", "tcl_termin_id:L tcl_datum:D tcl_bearbeiter:T16 tcl_aktion:T255"},
    {"tbl_treatment_documentation",
     "trd_id:L+ trd_appointment_id:L trd_customer_id:L trd_date:D trd_type_id:B trd_text:T255 "
     "trd_filename:T255"},
    {"tbl_treatment_documentation_type", "tdt_id:L tdt_name:T255"},
};

// Whether a field has the type that a code of the table above stands for.
::testing::AssertionResult hasType(const db::FieldDef& field, const QString& code) {
    // Example: for "T64" the letter is T and sizeText is "64", so only a Text field of size 64
    // passes. For "L+" it must be a Long field that is also AutoNumber. Plain "T" accepts Text of
    // any size, and an unknown letter leaves ok false.
    const int type = field.type();
    const QString letter = code.left(1);
    const bool autoNumber = code.endsWith(QLatin1Char('+'));
    const QString sizeText = code.mid(1).remove(QLatin1Char('+'));
    bool ok = false;
    if (letter == QLatin1String("L"))
        ok = type == db::dbLong;
    else if (letter == QLatin1String("I"))
        ok = type == db::dbInteger;
    else if (letter == QLatin1String("B"))
        ok = type == db::dbByte;
    else if (letter == QLatin1String("N"))
        ok = type == db::dbByte || type == db::dbInteger || type == db::dbLong;
    else if (letter == QLatin1String("Y"))
        ok = type == db::dbBoolean;
    else if (letter == QLatin1String("D"))
        ok = type == db::dbDate;
    else if (letter == QLatin1String("C"))
        ok = type == db::dbCurrency;
    else if (letter == QLatin1String("S"))
        ok = type == db::dbSingle;
    else if (letter == QLatin1String("T"))
        ok = type == db::dbText && (sizeText.isEmpty() || field.size() == sizeText.toInt());
    else if (letter == QLatin1String("X"))
        ok = type == db::dbText || type == db::dbMemo;
    // The '+' check comes after the type check, so it can fail any letter. A column without '+' is
    // still allowed to be AutoNumber.
    if (autoNumber && !field.autoIncrement())
        ok = false;
    if (ok)
        return ::testing::AssertionSuccess();
    // The message names the field, its actual type, size and AutoNumber flag next to the expected
    // code, so the failing column can be read from the output.
    return ::testing::AssertionFailure()
           << field.name().toStdString() << " is type " << type << " size " << field.size()
           << (field.autoIncrement() ? " AutoNumber" : "") << ", expected " << code.toStdString();
}

TEST_F(DatabaseSchemaTest, EveryColumnTheProgramUsesExistsWithItsType) {
    const db::TableDefs tables = database().tableDefs();
    for (const ExpectedTable& expected : kExpected) {
        SCOPED_TRACE(expected.table);
        ASSERT_TRUE(tables.contains(QString::fromUtf8(expected.table)));
        const db::FieldDefs fields = tables.item(QString::fromUtf8(expected.table)).fields();
        const QStringList columns =
            QString::fromUtf8(expected.columns).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString& entry : columns) {
            // "Kennummer:L+" gives the name "Kennummer" and, from section 1, the code "L+".
            const QString name = entry.section(QLatin1Char(':'), 0, 0);
            ASSERT_TRUE(fields.contains(name)) << name.toStdString();
            EXPECT_TRUE(hasType(fields.item(name), entry.section(QLatin1Char(':'), 1)));
        }
    }
}

// Columns are compared by position, so the database must hold the described columns in the
// described order and no extra ones.
TEST_F(DatabaseSchemaTest, DatabaseHoldsTheSchemaAsDescribed) {
    const db::TableDefs tables = database().tableDefs();
    for (const core::SchemaTable& table : core::databaseSchema()) {
        SCOPED_TRACE(table.name.toStdString());
        const db::TableDef definition = tables.item(table.name);
        const db::FieldDefs fields = definition.fields();
        ASSERT_EQ(fields.count(), int(table.columns.size()));
        for (int i = 0; i < fields.count(); ++i) {
            const core::SchemaColumn& column = table.columns[size_t(i)];
            const db::FieldDef field = fields.item(i);
            SCOPED_TRACE(column.name.toStdString());
            EXPECT_EQ(field.name(), column.name);
            EXPECT_EQ(field.type(), column.type);
            // Sizes are compared for text columns only.
            if (column.type == db::dbText) {
                EXPECT_EQ(field.size(), column.size);
            }
            EXPECT_EQ(field.autoIncrement(), column.autoNumber);
            EXPECT_EQ(field.allowZeroLength(), column.allowZeroLength);
            // No column is required. Defaults are compared only for presence, not for value.
            EXPECT_EQ(field.required(), false);
            EXPECT_EQ(field.defaultValue().isEmpty(), column.defaultValue.isEmpty());
        }
        const db::IndexDefs indexes = definition.indexes();
        for (const core::SchemaIndex& index : table.indexes) {
            SCOPED_TRACE(index.name.toStdString());
            // A primary index on an AutoNumber column shows up as "PrimaryKey" rather than under
            // its schema name. Other primary indexes keep their own name, such as idx_prf_name
            // below.
            const QString shown = index.primary && table.column(index.columns.first())->autoNumber
                                      ? QStringLiteral("PrimaryKey")
                                      : index.name;
            ASSERT_TRUE(indexes.contains(shown));
            const db::IndexDef made = indexes.item(shown);
            EXPECT_EQ(made.fields(), index.columns);
            EXPECT_EQ(made.primary(), index.primary);
            EXPECT_EQ(made.unique(), index.unique);
        }
    }
}

// fieldsText lists the columns in index order, each with a leading '+', joined by ';'.
TEST_F(DatabaseSchemaTest, KeysAndIndexesThatOtherPartsTestForExist) {
    const struct {
        const char* table;
        const char* index;
        const char* fields;
        bool primary;
        bool unique;
    } cases[] = {
        {"Termine", "PrimaryKey", "+Kennummer", true, true},
        {"Patienten", "PrimaryKey", "+Kennummer", true, true},
        {"Termine", "AlarmDateIndex", "+AlarmDate", false, false},
        {"Termine", "Datum_Beginn", "+Datum_Beginn;+Datum_Ende", false, false},
        {"Termine", "Patient_Id", "+Patient_Id", false, false},
        {"Termine", "Datum_Bearbeitung", "+Datum_Bearbeitung", false, false},
        {"Patienten", "Nachname", "+Nachname;+Vorname", false, false},
        {"Patienten", "PatId", "+PatId", false, false},
        {"tbl_preferences2", "idx_prf_name", "+prf_name", true, true},
        {"tbl_termin_changelog", "idx_tcl_termin_id", "+tcl_termin_id", false, false},
        {"tbl_treatment_documentation", "idx_trd_date", "+trd_date", false, false},
        {"tbl_treatment_documentation_type", "idx_tdt_id", "+tdt_id", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.index);
        const db::IndexDefs indexes = database().tableDefs().item(c.table).indexes();
        ASSERT_TRUE(indexes.contains(c.index));
        const db::IndexDef index = indexes.item(c.index);
        EXPECT_EQ(index.fieldsText(), c.fields);
        EXPECT_EQ(index.primary(), c.primary);
        EXPECT_EQ(index.unique(), c.unique);
    }
    // Tables that the program creates without any index.
    for (const char* table : {"Wochentage", "GUI_Terms", "AdrCategories", "Bearbeiter"})
        EXPECT_EQ(database().tableDefs().item(table).indexes().count(), 0) << table;
}

// The Stations and Termine queries have no WHERE clause and check the first row they return; these
// inserts leave the rows in the shared file.
TEST_F(DatabaseSchemaTest, NewRowsTakeTheColumnDefaults) {
    database().execute("INSERT INTO Pages (Kennummer, Name) VALUES (7, 'Woche')");
    database().execute("INSERT INTO Stations (MachineName) VALUES ('PC1')");
    database().execute(
        "INSERT INTO Termine (Datum_Beginn, Datum_Ende) VALUES (#01/02/2024 08:00#, "
        "#01/02/2024 09:00#)");
    const struct {
        const char* sql;
        vb::Variant expected;
    } cases[] = {
        {"SELECT DisplayDays FROM Pages WHERE Kennummer = 7", vb::Variant::fromInteger(28)},
        {"SELECT pg_apptype_filter FROM Pages WHERE Kennummer = 7", vb::Variant("")},
        {"SELECT StartupForm FROM Stations", vb::Variant::fromInteger(1)},
        {"SELECT ReadOnly FROM Stations", vb::Variant(false)},
        {"SELECT Anwesend FROM Termine", vb::Variant::fromByte(0)},
        {"SELECT Basic FROM Termine", vb::Variant(false)},
        {"SELECT Name FROM Termine", vb::Variant("")},
        {"SELECT AlarmDate FROM Termine", vb::Variant::null()},
    };
    for (const auto& c : cases) {
        db::Recordset rows = database().openRecordset(c.sql, db::RecordsetType::Snapshot);
        ASSERT_FALSE(rows.eof()) << c.sql;
        EXPECT_EQ(rows.fields(0).value(), c.expected) << c.sql;
    }
}

// The names must come in this order.
TEST_F(DatabaseSchemaTest, RequiredTablesAreTheNineOfTheStartInTheirOrder) {
    EXPECT_EQ(core::requiredTableNames(),
              QStringList({"Termine", "Patienten", "DocRooms", "Untersuchungen", "Stations",
                           "Bearbeiter", "Pages", "Farben", "Status_Termin"}));
}

// A database of an earlier version: the tables without the indexes of the schema, and
// Patienten without the newer account number.
TEST(DatabaseSchemaIndexes, MissingIndexesAreAddedOnce) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("old.mdb"));
    db::Database::create(path);
    db::Database database;
    database.open(path);
    database.execute(
        "CREATE TABLE Termine (Kennummer COUNTER, Datum_Beginn DATETIME, Datum_Ende DATETIME, "
        "Patient_Id LONG, AlarmDate DATETIME)");
    database.execute("CREATE INDEX AlarmDateIndex ON Termine (AlarmDate)");
    // The single index of all long appointments that older files have.
    database.execute(
        "CREATE INDEX LongAppointments ON Termine (Datum_Ende, Datum_Beginn) WHERE Datum_Ende "
        "- Datum_Beginn > 1");
    database.execute(
        "CREATE TABLE Patienten (Kennummer COUNTER, Nachname TEXT(30), Vorname TEXT(25), "
        "Firma TEXT(64), PatId LONG)");

    // Results are "Table.Index" in creation order. AlarmDateIndex already exists, so it is not
    // listed. Datum_Bearbeitung and adr_account_nr have no column in this file, so they get no
    // index. The single LongAppointments index gives way to three new ones.
    const QStringList made = core::CreateMissingIndexes(database);
    const QStringList expected = {"Termine.Datum_Beginn",
                                  "Termine.Datum_Ende",
                                  "Termine.Patient_Id",
                                  "Patienten.Nachname",
                                  "Patienten.Vorname",
                                  "Patienten.Firma",
                                  "Patienten.PatId",
                                  "Termine.LongAppointments31",
                                  "Termine.LongAppointments366",
                                  "Termine.LongAppointmentsLonger"};
    EXPECT_EQ(made, expected);
    EXPECT_FALSE(database.tableDefs().item("Termine").indexes().contains("LongAppointments"));
    // The Datum_Ende index puts Datum_Beginn second.
    EXPECT_EQ(database.tableDefs().item("Termine").indexes().item("Datum_Ende").fieldsText(),
              "+Datum_Ende;+Datum_Beginn");
    EXPECT_FALSE(database.tableDefs().item("Patienten").indexes().contains("adr_account_nr"));
    // A second run finds nothing missing, so it creates nothing.
    EXPECT_TRUE(core::CreateMissingIndexes(database).isEmpty());
}

TEST(DatabaseSchemaLookup, FindsTablesAndColumnsWithoutRegardToCase) {
    ASSERT_NE(core::schemaTable(QStringLiteral("termine")), nullptr);
    EXPECT_EQ(core::schemaTable(QStringLiteral("termine"))->name, QStringLiteral("Termine"));
    EXPECT_EQ(core::schemaTable(QStringLiteral("Users")), nullptr);
    const core::SchemaTable* persons = core::schemaTable(QStringLiteral("Patienten"));
    ASSERT_NE(persons->column(QStringLiteral("STRASSE")), nullptr);
    // Matching ignores case only: "straße" is not folded to "STRASSE".
    EXPECT_EQ(persons->column(QStringLiteral("straße")), nullptr);
}

}  // namespace

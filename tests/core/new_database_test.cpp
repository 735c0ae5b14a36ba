/*
 * Tests core::CreateNewDatabase with its examples, force and language options, the
 * starting-language lookups, and the settings-file helpers. The fixture fixes the clock to a
 * Wednesday morning so examples placed around today are predictable. It resets the clock and
 * core::gAppPath after each test, and each test works on vesk.mdb in its own temporary folder.
 * scalar() reads the first field of the first row as a string, and count() builds a Count(*) query
 * on top of it.
 */
#include "core/new_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/program_state.h"
#include "core/table_checks.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"
#include "support/prompt_script.h"

namespace {

class NewDatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = folder_.filePath(QStringLiteral("vesk.mdb"));
        // Every vb date or time call made during the test sees this fixed moment.
        vb::setClock([] { return QDateTime(QDate(2024, 3, 13), QTime(9, 30)); });  // Wednesday
    }
    void TearDown() override {
        vb::resetClock();
        core::gAppPath.clear();
    }

    db::Database open() {
        db::Database database;
        database.open(path_);
        return database;
    }
    // No row and a Null value both give an invalid QVariant, so a comparison with any string then
    // fails.
    static QVariant scalar(db::Database& database, const QString& sql) {
        db::Recordset rows = database.openRecordset(sql, db::RecordsetType::Snapshot);
        if (rows.eof())
            return QVariant();
        const vb::Variant value = rows.fields(0).value();
        return value.isNull() ? QVariant() : QVariant(value.toString());
    }
    // count(database, "Memos", "Kennummer = 3") runs "SELECT Count(*) FROM Memos WHERE Kennummer =
    // 3"; an empty where adds no WHERE clause.
    static int count(db::Database& database, const QString& table,
                     const QString& where = QString()) {
        return scalar(database, QStringLiteral("SELECT Count(*) FROM %1%2")
                                    .arg(table, where.isEmpty() ? QString() : " WHERE " + where))
            .toInt();
    }

    QTemporaryDir folder_;
    QString path_;
};

TEST_F(NewDatabaseTest, NewDatabaseHasTheStartingRows) {
    // Default options: no examples and no force, which is fine because the file does not exist
    // yet.
    core::CreateNewDatabase(path_, {});
    db::Database database = open();
    PromptScript prompts;  // every table the start requires is there
    EXPECT_TRUE(core::CheckRequiredTables(database));

    // Without examples, the person, appointment, station and tbl_preferences2 tables start empty.
    const struct {
        const char* table;
        const char* where;
        int rows;
    } cases[] = {
        {"Status_Termin", "", 9},
        {"Status_Termin", "Kennummer = 20 AND No_Pats = True", 1},
        {"Status_Termin", "Bezeichnung LIKE '*urlau*'", 1},
        {"Farben", "", 16},
        {"Farben", "Name = '10101'", 1},
        {"Wochentage", "enabled = -1", 7},
        {"Wochentage", "Doc_Id = 1", 2},
        {"GUI_Terms", "", 6},
        {"GUI_Terms", "gui_term_id = 5 AND GenitivSingular = 'Kunden'", 1},
        {"GUI_Terms", "GenitivSingular IS NULL", 5},
        {"AdrCategories", "", 3},
        {"tbl_treatment_documentation_type", "", 6},
        {"DocRooms", "Type = 0", 3},
        {"DocRooms", "Type = 1", 3},
        {"DocRooms", "Type = 2", 2},
        {"DocRooms", "Type = 3", 2},
        {"Untersuchungen", "Kennummer > 0 AND Len(kurz) > 0 AND Dauer > 0", 5},
        {"Bearbeiter", "Kennummer = 1", 1},
        {"Pages", "Kennummer = 0 AND PageType = 0", 1},
        {"Pages", "PageType IN (0, 7, 8, 9, 10, 15)", 6},
        {"Memos", "Kennummer = 3", 1},
        {"Textbausteine", "", 4},
        {"Patienten", "", 0},
        {"Termine", "", 0},
        {"Stations", "", 0},
        {"tbl_preferences2", "", 0},
    };
    for (const auto& c : cases) {
        // The failure message names the table and the condition that failed.
        EXPECT_EQ(count(database, c.table, QString::fromUtf8(c.where)), c.rows)
            << c.table << " " << c.where;
    }
}

TEST_F(NewDatabaseTest, TheStartingRowsSpeakTheLanguageAskedFor) {
    const struct {
        core::StartingLanguage language;
        const char* person;
        const char* status2;
        const char* vacation;
        const char* category1;
        const char* page0;
    } cases[] = {
        {core::StartingLanguage::German, "Kunde", "Kontrolle", "Urlaub", "Kunde", "Tagesplan"},
        {core::StartingLanguage::English, "Client", "Check-up", "Vacation", "Client", "Day plan"},
        {core::StartingLanguage::Spanish, "Cliente", "Control", "Vacaciones", "Cliente",
         "Plan del día"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.person);
        // force is needed because every pass writes to the same path. Designated initializers must
        // follow the option fields' declared order.
        core::CreateNewDatabase(path_, {.examples = true, .force = true, .language = c.language});
        db::Database database = open();
        EXPECT_EQ(scalar(database, "SELECT Singular FROM GUI_Terms WHERE gui_term_id = 5"),
                  QString::fromUtf8(c.person));
        EXPECT_EQ(scalar(database, "SELECT Bezeichnung FROM Status_Termin WHERE Kennummer = 2"),
                  QString::fromUtf8(c.status2));
        EXPECT_EQ(scalar(database, "SELECT Bezeichnung FROM Status_Termin WHERE Kennummer = 3"),
                  QString::fromUtf8(c.vacation));
        EXPECT_EQ(scalar(database, "SELECT adrcat_name FROM AdrCategories WHERE adrcat_id = 1"),
                  QString::fromUtf8(c.category1));
        EXPECT_EQ(scalar(database, "SELECT Name FROM Pages WHERE Kennummer = 0"),
                  QString::fromUtf8(c.page0));
        // The example vacation carries the type's word.
        EXPECT_EQ(
            count(
                database, "Termine",
                QStringLiteral("Status_Id = 3 AND Info = '%1'").arg(QString::fromUtf8(c.vacation))),
            1);
    }
}

// A language code alone, a code with a region after "_" or "-", or the English name is accepted.
// Unknown names give nullopt, while a locale outside German and Spanish falls back to English.
TEST(StartingLanguage, NamesAndLocales) {
    using L = core::StartingLanguage;
    const struct {
        const char* name;
        std::optional<L> language;
    } names[] = {{"de", L::German},    {"de_AT", L::German},   {"German", L::German},
                 {"es", L::Spanish},   {"es-MX", L::Spanish},  {"Spanish", L::Spanish},
                 {"en", L::English},   {"en_GB", L::English},  {"English", L::English},
                 {"fr", std::nullopt}, {"desk", std::nullopt}, {"", std::nullopt}};
    for (const auto& n : names)
        EXPECT_EQ(core::StartingLanguageNamed(QString::fromUtf8(n.name)), n.language) << n.name;
    EXPECT_EQ(core::StartingLanguageOf(QLocale(QLocale::German, QLocale::Switzerland)), L::German);
    EXPECT_EQ(core::StartingLanguageOf(QLocale(QLocale::Spanish, QLocale::Mexico)), L::Spanish);
    EXPECT_EQ(core::StartingLanguageOf(QLocale(QLocale::French, QLocale::France)), L::English);
}

TEST_F(NewDatabaseTest, PageResourceListsNameDefinedResources) {
    core::CreateNewDatabase(path_, {});
    db::Database database = open();
    db::Recordset pages =
        database.openRecordset("SELECT Name, Resources FROM Pages", db::RecordsetType::Snapshot);
    int seen = 0;
    // moveNext() and ++seen share the increment, so seen ends as the number of pages read.
    for (; !pages.eof(); pages.moveNext(), ++seen) {
        const QString list = pages.fields(1).value().toString();
        ASSERT_TRUE(list.endsWith(QLatin1Char(';'))) << list.toStdString();
        for (const QString& item : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            ASSERT_TRUE(item.startsWith(QLatin1Char('D'))) << item.toStdString();
            // mid(1) drops the leading "D", leaving the DocRooms Kennummer the item must name.
            EXPECT_EQ(count(database, "DocRooms", "Kennummer = " + item.mid(1)), 1)
                << item.toStdString();
        }
    }
    EXPECT_EQ(seen, 6);
}

TEST_F(NewDatabaseTest, FirstPersonGetsNumberTwoBecauseOneIsTheDummyPerson) {
    core::CreateNewDatabase(path_, {});
    db::Database database = open();
    database.execute("INSERT INTO Patienten (Nachname) VALUES ('Neu')");
    // Only one row exists, so the unordered SELECT returns the new row.
    EXPECT_EQ(scalar(database, "SELECT Kennummer FROM Patienten").toInt(), 2);
}

TEST_F(NewDatabaseTest, ExamplesComeOnlyWhenAskedAndLieAroundToday) {
    core::CreateNewDatabase(path_, {.examples = true});
    db::Database database = open();
    // Today under the fixed clock, as an OLE date number; today + 1 is the same moment one day
    // later.
    const double today = vb::Date();
    EXPECT_GT(count(database, "Patienten"), 10);
    EXPECT_EQ(count(database, "Patienten", "Kennummer = 1"), 0);
    EXPECT_GT(
        count(database, "Termine",
              QStringLiteral("Datum_Beginn >= %1 AND Datum_Beginn < %2").arg(today).arg(today + 1)),
        10);
    // No example appointment lies more than 31 days before or after today.
    EXPECT_EQ(count(database, "Termine",
                    QStringLiteral("Datum_Beginn < %1 OR Datum_Beginn > %2")
                        .arg(today - 31)
                        .arg(today + 31)),
              0);
    // Every appointment's person exists; today's day note and next week's vacation too.
    EXPECT_EQ(count(database, "Termine",
                    "Patient_Id > 1 AND Patient_Id NOT IN (SELECT Kennummer FROM Patienten)"),
              0);
    EXPECT_EQ(count(database, "Termine",
                    QStringLiteral("Status_Id = 20 AND Datum_Beginn = %1").arg(today)),
              1);
    EXPECT_EQ(count(database, "Termine", "Status_Id = 3 AND Datum_Ende - Datum_Beginn >= 5"), 1);
    EXPECT_EQ(count(database, "Termine", "Datum_Ende <= Datum_Beginn"), 0);
    // The master week is the week before the first example's (Wednesday 28 February): an
    // empty week, so that no example and no booking around today is a basic pattern.
    const double master = vb::toOleDate(QDate(2024, 2, 19));
    EXPECT_EQ(count(database, "tbl_preferences2",
                    QStringLiteral("prf_name = 'CopyMusterDatum' AND prf_data_type = 8 AND "
                                   "prf_date_value = %1")
                        .arg(master)),
              1);
    EXPECT_EQ(count(database, "Termine", QStringLiteral("Datum_Beginn < %1").arg(master + 7)), 0);
    EXPECT_EQ(count(database, "Termine", "Basic <> 0"), 0);
}

// A file that is not a database must make the call throw and be left byte for byte; only force
// replaces it.
TEST_F(NewDatabaseTest, ExistingFileIsKeptWithoutForce) {
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a database");
    file.close();
    EXPECT_THROW(core::CreateNewDatabase(path_, {}), std::runtime_error);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a database"));
    file.close();

    core::CreateNewDatabase(path_, {.force = true});
    db::Database database = open();
    EXPECT_EQ(count(database, "Status_Termin"), 9);
    // Nothing of its building stays beside it.
    EXPECT_EQ(QDir(folder_.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("vesk.mdb")});
}

TEST_F(NewDatabaseTest, SettingsFileNamesTheDatabase) {
    const struct {
        QString database;
        QString line;
    } cases[] = {
        {folder_.filePath("vesk.mdb"), "DBname=vesk.mdb\r\n"},
        {folder_.filePath("data/vesk.mdb"), "DBname=data/vesk.mdb\r\n"},
        {"/srv/share/praxis.mdb", "DBname=/srv/share/praxis.mdb\r\n"},
    };
    // With gAppPath ending in "/", a database inside that folder is written relative to it, one
    // outside keeps its absolute path, and each line ends in CRLF.
    core::gAppPath = folder_.path() + '/';
    const auto writeFor = [](const QString& ini, const QString& database) {
        core::WriteSettingsFileFor(core::CheckSettingsFileFor(ini, database));
    };
    const QString ini = folder_.filePath("vesk.ini");
    for (const auto& c : cases) {
        // Removed first so each case reads a freshly written file.
        QFile::remove(ini);
        writeFor(ini, c.database);
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromLocal8Bit(file.readAll()), c.line);
    }
    // A settings file in a folder that does not exist must make writing throw.
    EXPECT_THROW(writeFor(folder_.filePath("missing/vesk.ini"), path_), std::runtime_error);
}

}  // namespace

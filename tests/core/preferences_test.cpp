/*
 * Tests the preference store in tbl_preferences2 on a fresh program database: the rows and
 * program-wide variables LoadPreferences fills, the range rules it applies to stored values, how
 * GetPreference converts a text row, which column SavePreference writes, and the messages shown
 * when the database or table is unusable. One test starts this same test program again as a second
 * workstation: PreferenceWorkstationProcess.StoresTheRequest, with an environment variable naming
 * the database. That second run adds a row between the look-up and the insert of a default. The
 * fixture builds on ProgramDatabaseTest, and its TearDown also clears gLanguage and the date
 * formats so that no test's edition or formats reach the next one.
 */
#include "core/preferences.h"

#include <gtest/gtest.h>

#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/table_checks.h"
#include "platform/vb/conversions.h"
#include "program_database.h"
#include "support/prompt_script.h"
#include "support/test_process.h"

namespace {

// The other workstation of the test of a preference stored meanwhile: this test program run
// again with the database named here.
constexpr const char* kOtherDatabaseVariable = "VESK_TEST_PREFERENCE_DATABASE";

// Skips itself in a normal run. In the child process it opens the parent's database and stores
// Shutdown as true with type 1, the row the parent's look-up did not find.
TEST(PreferenceWorkstationProcess, StoresTheRequest) {
    const QString path = qEnvironmentVariable(kOtherDatabaseVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the other workstation of a test below";
    // The second argument matches the one the fixtures pass when they open their own database.
    ASSERT_TRUE(core::gDB_Open(path, true));
    core::SavePreference(QStringLiteral("Shutdown"), true, 1);
}

// Adds helpers that write rows straight into tbl_preferences2, bypassing SavePreference, so that
// LoadPreferences and GetPreference meet exactly the stored value and type.
class PreferencesTest : public ProgramDatabaseTest {
  protected:
    void TearDown() override {
        core::gLanguage.clear();
        core::resetDateFormats();
        ProgramDatabaseTest::TearDown();
    }
    // Type 4 rows keep their value in prf_long_value, as the defaults test confirms.
    void storeLong(const QString& name, qint32 stored) {
        core::gDB.execute(QStringLiteral("INSERT INTO tbl_preferences2 (prf_name, prf_data_type, "
                                         "prf_long_value) VALUES (?, 4, ?)"),
                          {name, stored});
    }
    // Type 10 rows keep their value in prf_text_value.
    void storeText(const QString& name, const QString& stored) {
        core::gDB.execute(QStringLiteral("INSERT INTO tbl_preferences2 (prf_name, prf_data_type, "
                                         "prf_text_value) VALUES (?, 10, ?)"),
                          {name, stored});
    }
    // The name is spliced into the SQL between quotes, so this helper is used only with names that
    // hold no quote; it gives an empty Variant when the row is missing.
    vb::Variant column(const QString& name, const QString& columnName) {
        return value(QStringLiteral("SELECT * FROM tbl_preferences2 WHERE prf_name = '") + name +
                         QStringLiteral("'"),
                     columnName);
    }
};

// A workstation that finds no row adds the default only while there still is none: a
// value another workstation stored after the look-up (a shutdown request) is kept and read.
TEST_F(PreferencesTest, AValueStoredElsewhereAfterTheLookUpIsKeptAndRead) {
    // Removing any Shutdown row makes sure ReadPreference's look-up finds nothing and calls the
    // hook.
    core::gDB.execute(QStringLiteral("DELETE FROM tbl_preferences2 WHERE prf_name = 'Shutdown'"));
    int others = 0;
    // The hook runs between the failed look-up and the insert of the default. It runs the other
    // workstation to completion, waiting up to 60 seconds. A failed ASSERT only leaves the lambda,
    // so `others` stays 0 and the check below reports it.
    core::missingPreferenceHook() = [this, &others](const QString&) {
        TestProcess other(QStringLiteral("PreferenceWorkstationProcess.StoresTheRequest"));
        other.setVariable(QString::fromLatin1(kOtherDatabaseVariable), path_);
        ASSERT_TRUE(other.start());
        ASSERT_TRUE(other.passes(60000));
        ++others;
    };
    vb::Variant result;
    // The default here is false. If it had been written over or beside the other workstation's
    // row, `read` would be false or two rows would exist.
    const vb::Variant read =
        core::ReadPreference(QStringLiteral("Shutdown"), 1, false, false, result);
    // The hook is cleared before the checks so that no later read in this process starts another
    // process.
    core::missingPreferenceHook() = nullptr;
    EXPECT_EQ(others, 1);
    EXPECT_TRUE(vb::CBool(read));
    EXPECT_TRUE(vb::CBool(column(QStringLiteral("Shutdown"), QStringLiteral("prf_bool_value"))));
    // A single row proves the default was not inserted after the other row appeared.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM tbl_preferences2 WHERE prf_name = 'Shutdown'")),
              1);
}

// PromptScript catches any message box during the load, so the test runs without a user.
TEST_F(PreferencesTest, AFreshDatabaseGetsEveryPreferenceWithItsDefault) {
    core::gLanguage = QStringLiteral("EN");
    PromptScript prompts;
    core::LoadPreferences();
    // A fresh database gets 44 rows from one load.
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM tbl_preferences2")), 44);

    struct Row {
        const char* name;
        int type;
        const char* column;
        vb::Variant stored;
    };
    // The fixed clock's day at midnight: CopyMusterDatum's default and gCurrentDate carry the day
    // of the clock, not its 09:30.
    const vb::Variant monday = vb::Variant::fromDate(vb::toOleDate(QDate(2025, 3, 10)));
    const Row rows[] = {
        {"Anrede_im_Tagesplan", 1, "prf_bool_value", false},
        {"Appointmentinfo_im_Tagesplan", 1, "prf_bool_value", true},
        {"CopyMusterDatum", 8, "prf_date_value", monday},
        {"UseMilitaryTime", 1, "prf_bool_value", true},
        {"FillSubsequentCelldetails", 4, "prf_long_value", 1},
        {"TableFixedRowColBackColor", 4, "prf_long_value", 0x80FFFF},
        {"NormalTerminColor", 4, "prf_long_value", 0xEEEEEE},
        {"DeleteBasicCustomer", 1, "prf_bool_value", true},
        {"BackupReminder", 4, "prf_long_value", 0},
        {"LastBackupSavedDate", 8, "prf_date_value", vb::Variant::fromDate(0)},
        {"BackupDate2FileName", 1, "prf_bool_value", false},
        {"BackupPath", 10, "prf_text_value", ""},
        {"PrinterTopOffset", 4, "prf_long_value", -1000},
        {"PrintTextWrapLen", 4, "prf_long_value", 0},
        {"MailSeekInterval", 4, "prf_long_value", 20},
        {"DayTableFontSize", 4, "prf_long_value", 8},
        {"PrintFontSize", 4, "prf_long_value", 12},
        {"AdminPW", 10, "prf_text_value", ""},
        {"AlarmRepeat", 1, "prf_bool_value", true},
        {"Shutdown", 1, "prf_bool_value", false},
    };
    // Each row is checked for its type and for the value in the column that type uses. Text is
    // compared as a string, and everything else as a double so that bools, longs and dates compare
    // alike.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromLatin1(row.name);
        EXPECT_EQ(vb::CLng(column(name, QStringLiteral("prf_data_type"))), row.type);
        const vb::Variant stored = column(name, QString::fromLatin1(row.column));
        if (row.type == 10)
            EXPECT_EQ(vb::CStr(stored), row.stored.toString());
        else
            EXPECT_DOUBLE_EQ(stored.toDouble(), row.stored.toDouble());
    }

    // After the load, the program-wide variables hold the same defaults as the rows, plus values
    // such as gSearchDays that have no row in the list above.
    EXPECT_TRUE(core::gAppointmentinfo_im_Tagesplan);
    EXPECT_FALSE(core::gAnrede_im_Tagesplan);
    EXPECT_EQ(core::gCopyMusterDatum, monday.toDouble());
    EXPECT_TRUE(core::gUseMilitaryTime);
    // In the EN edition gUseMilitaryTime is true and the format is h:nn A/P; the DE test below
    // gives false and hh:nn.
    EXPECT_EQ(core::gTimeFormat, "h:nn A/P");
    EXPECT_EQ(core::gFillSubsequentCelldetails, 1);
    EXPECT_TRUE(core::gHourSeparatorLinesVisible);
    EXPECT_EQ(core::gTableFixedRowColBackColor, 0x80FFFF);
    EXPECT_EQ(core::gNormalTerminColor, 0xEEEEEE);
    EXPECT_TRUE(core::gKeepAdrList);
    EXPECT_EQ(core::gPrinterTopOffset, -1000);
    EXPECT_EQ(core::gMailSeekInterval, 20);
    EXPECT_EQ(core::gDayTableFontSize, 8);
    EXPECT_EQ(core::gPrintFontSize, 12);
    EXPECT_TRUE(core::gAlarmRepeat);
    EXPECT_EQ(core::gAdminPW, "");
    EXPECT_EQ(core::gSearchDays, 180);
    EXPECT_TRUE(core::gSortByStartTime);
    EXPECT_EQ(core::gCurrentDate, monday.toDouble());
    EXPECT_FALSE(core::gPersonListWithoutResources);
    EXPECT_FALSE(core::gChangeLogEnabled);

    // A second load finds every row and adds none.
    core::LoadPreferences();
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM tbl_preferences2")), 44);
}

// Only gLanguage differs from the defaults test; it alone switches the time flag and format.
TEST_F(PreferencesTest, OtherEditionsUseTheTwentyFourHourClock) {
    core::gLanguage = QStringLiteral("DE");
    PromptScript prompts;
    core::LoadPreferences();
    EXPECT_FALSE(core::gUseMilitaryTime);
    EXPECT_EQ(core::gTimeFormat, "hh:nn");
}

// Stored values outside their allowed range are replaced with the default when loaded. For
// example, DayTableFontSize 5 becomes 8 while 6 stays, PrinterTopOffset 10 becomes -1000 while 11
// stays, and NormalTerminColor below 0 or above 0xFFFFFF becomes 0xEEEEEE.
TEST_F(PreferencesTest, StoredValuesPassTheirSpecialRules) {
    struct Case {
        const char* name;
        qint32 stored;
        qint32 loaded;
        qint32* variable;
    };
    const Case cases[] = {
        {"DayTableFontSize", 5, 8, nullptr},
        {"DayTableFontSize", 6, 6, nullptr},
        {"PrinterTopOffset", 10, -1000, &core::gPrinterTopOffset},
        {"PrinterTopOffset", 11, 11, &core::gPrinterTopOffset},
        {"NormalTerminColor", -1, 0xEEEEEE, &core::gNormalTerminColor},
        {"NormalTerminColor", 0x1000000, 0xEEEEEE, &core::gNormalTerminColor},
        {"NormalTerminColor", 0xFFFFFF, 0xFFFFFF, &core::gNormalTerminColor},
        {"NormalTerminColor", 0x123456, 0x123456, &core::gNormalTerminColor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.stored));
        // Each case empties the table first, so the planted row is the only one and every other
        // preference is added with its default.
        core::gDB.execute(QStringLiteral("DELETE FROM tbl_preferences2"));
        storeLong(QString::fromLatin1(c.name), c.stored);
        PromptScript prompts;
        core::LoadPreferences();
        // A null pointer in a case stands for gDayTableFontSize.
        EXPECT_EQ(c.variable ? *c.variable : core::gDayTableFontSize, c.loaded);
    }
}

// 300 does not fit the byte MailSeekInterval is read as. The load shows one information box naming
// the field and goes on with the next preference.
TEST_F(PreferencesTest, AByteAboveItsRangeIsReportedAndKeepsThePreviousValue) {
    storeLong(QStringLiteral("MailSeekInterval"), 300);
    core::gMailSeekInterval = 7;
    PromptScript prompts;
    prompts.expectMessage(PromptScript::exactly(
        "Overflow\n\nError while reading program settings from table \"tbl_preferences2\" in "
        "field \"MailSeekInterval\""));
    core::LoadPreferences();
    // The title carries the error number, and the message body starts with its description,
    // Overflow.
    EXPECT_EQ(prompts.shown().at(0).title, "Error #6 while reading program settings");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
    // The value set before the load survives the failed field.
    EXPECT_EQ(core::gMailSeekInterval, 7);
    EXPECT_EQ(core::gDayTableFontSize, 8);  // the load went on
}

// A Shutdown row that is already set must survive LoadPreferences unchanged in its bool, text,
// date and long columns, rather than being reset to its default false.
TEST_F(PreferencesTest, APendingShutdownRequestStaysWithItsTextAndDate) {
    core::gDB.execute(QStringLiteral(
        "INSERT INTO tbl_preferences2 (prf_name, prf_data_type, prf_bool_value, prf_text_value, "
        "prf_date_value, prf_long_value) VALUES ('Shutdown', 1, True, 'PC7 / anna', 45000.5, 4)"));
    PromptScript prompts;
    core::LoadPreferences();
    EXPECT_TRUE(column(QStringLiteral("Shutdown"), QStringLiteral("prf_bool_value")).toBool());
    EXPECT_EQ(vb::CStr(column(QStringLiteral("Shutdown"), QStringLiteral("prf_text_value"))),
              "PC7 / anna");
    EXPECT_DOUBLE_EQ(
        column(QStringLiteral("Shutdown"), QStringLiteral("prf_date_value")).toDouble(), 45000.5);
    // The final true makes GetPreference read the text column, although the row's type is 1.
    EXPECT_EQ(core::GetPreference(QStringLiteral("Shutdown"), 10, QString(), true).toString(),
              "PC7 / anna");
}

// A row stored as text is converted to the type asked for. "True" and "False" become bools, empty
// text becomes 0, "12abc" becomes 12 from its leading digits for types 4 and 3, and "2.5" becomes
// a single for type 6.
TEST_F(PreferencesTest, ATextRowIsConvertedToTheTypeAskedFor) {
    struct Case {
        const char* stored;
        int type;
        vb::Variant expected;
    };
    const Case cases[] = {
        {"True", 1, true},
        {"False", 1, false},
        {"", 1, 0},
        {"", 4, 0},
        {"12abc", 4, 12.0},
        {"12abc", 3, 12.0},
        {"2.5", 6, vb::Variant::fromSingle(2.5f)},
        {"plain", 10, "plain"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // A numbered name gives each case its own row, so the default 99 is never returned.
        const QString name = QStringLiteral("Converted%1").arg(++n);
        storeText(name, QString::fromUtf8(c.stored));
        EXPECT_EQ(core::GetPreference(name, c.type, 99), c.expected);
    }
    // The time of day in the text is dropped: the result equals midnight of 12 March 2025.
    storeText(QStringLiteral("AsDate"), QStringLiteral("2025-03-12 14:00"));
    EXPECT_DOUBLE_EQ(core::GetPreference(QStringLiteral("AsDate"), 8, 0).toDouble(),
                     vb::toOleDate(QDate(2025, 3, 12)));
}

TEST_F(PreferencesTest, NewRowsTakeTheStoredTypeAndExistingRowsKeepTheirs) {
    // No step here may show a message, as checked at the end.
    PromptScript prompts;
    // A text key is created empty whatever default it is read with.
    EXPECT_EQ(core::GetPreference(QStringLiteral("Label"), 10, QStringLiteral("x")).toString(), "");
    EXPECT_EQ(vb::CStr(column(QStringLiteral("Label"), QStringLiteral("prf_text_value"))), "");

    // Types 2 and 3 are stored as long rows of type 4, and type 7 as a single row of type 6. A
    // type-2 read then gives back the long value 200.
    core::SavePreference(QStringLiteral("Small"), 200, 2);
    core::SavePreference(QStringLiteral("Mid"), 3000, 3);
    core::SavePreference(QStringLiteral("Real"), 1.5, 7);
    EXPECT_EQ(vb::CLng(column(QStringLiteral("Small"), QStringLiteral("prf_data_type"))), 4);
    EXPECT_EQ(vb::CLng(column(QStringLiteral("Small"), QStringLiteral("prf_long_value"))), 200);
    EXPECT_EQ(vb::CLng(column(QStringLiteral("Mid"), QStringLiteral("prf_data_type"))), 4);
    EXPECT_EQ(vb::CLng(column(QStringLiteral("Real"), QStringLiteral("prf_data_type"))), 6);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("Real"), QStringLiteral("prf_single_value")).toDouble(),
                     1.5);
    EXPECT_DOUBLE_EQ(core::GetPreference(QStringLiteral("Small"), 2, 0).toDouble(), 200);

    // The settings window writes with type 10: the row's own type chooses the column.
    core::SavePreference(QStringLiteral("Flag"), false, 1);
    // Flag already exists with type 1, so a type-10 write lands in prf_bool_value and leaves
    // prf_text_value empty.
    core::SavePreference(QStringLiteral("Flag"), true, 10);
    EXPECT_TRUE(core::GetPreference(QStringLiteral("Flag"), 1, false).toBool());
    EXPECT_EQ(vb::CStr(column(QStringLiteral("Flag"), QStringLiteral("prf_text_value"))), "");
    // UseGivenType chooses the column instead.
    core::SavePreference(QStringLiteral("Flag"), QStringLiteral("note"), 10, true);
    EXPECT_EQ(core::GetPreference(QStringLiteral("Flag"), 10, QString(), true).toString(), "note");
    EXPECT_TRUE(core::GetPreference(QStringLiteral("Flag"), 1, false).toBool());
    EXPECT_TRUE(prompts.shown().empty());
}

// The name holds a quote and a second statement. It must round-trip as a bound parameter, and the
// Stations table must still exist afterwards.
TEST_F(PreferencesTest, NamesAreBoundNotSpliced) {
    const QString name = QStringLiteral("O'Brien'; DROP TABLE Stations");
    PromptScript prompts;
    core::SavePreference(name, QStringLiteral("v"), 10);
    EXPECT_EQ(core::GetPreference(name, 10, QString()).toString(), "v");
    EXPECT_TRUE(core::TableExists(QStringLiteral("Stations")));
}

// With gDB closed and gDBIsOpen false, GetPreference returns an empty Variant instead of its
// default. SavePreference writes nothing, and LoadPreferences leaves stored-value variables such
// as gMailSeekInterval untouched, all without a message.
TEST_F(PreferencesTest, WithoutAUsableDatabaseNothingIsReadOrStored) {
    core::gDB.close();
    core::gDBIsOpen = false;
    PromptScript prompts;
    EXPECT_TRUE(core::GetPreference(QStringLiteral("AllowCollisions"), 1, true).isEmpty());
    core::SavePreference(QStringLiteral("AllowCollisions"), true, 1);
    core::gMailSeekInterval = 5;
    core::LoadPreferences();
    EXPECT_EQ(core::gSearchDays, 180);  // the first step runs
    EXPECT_EQ(core::gMailSeekInterval, 5);
    EXPECT_TRUE(prompts.shown().empty());
}

// With the table gone, a read shows an OK-only box with icon 0 and returns an empty Variant. A
// write shows a second box with the exclamation icon.
TEST_F(PreferencesTest, DatabaseErrorsOfTheStoreShowTheirBoxes) {
    core::gDB.execute(QStringLiteral("DROP TABLE tbl_preferences2"));
    PromptScript prompts;
    prompts.expectMessage(
        "Fehler beim Lesen des Parameters \"KeepAdrList\" aus der Tabelle "
        "\"tbl_preferences2\"\n\n");
    EXPECT_TRUE(core::GetPreference(QStringLiteral("KeepAdrList"), 1, true).isEmpty());
    EXPECT_EQ(prompts.shown().at(0).icon, 0);
    EXPECT_EQ(prompts.shown().at(0).buttons, ui::vbOKOnly);
    prompts.expectMessage(
        "Fehler beim Speichern der Programmeinstellung für \"KeepAdrList\" in "
        "Tabelle \"tbl_preferences2\"\n\n");
    core::SavePreference(QStringLiteral("KeepAdrList"), true, 1);
    EXPECT_EQ(prompts.shown().at(1).icon, ui::vbExclamation);
}

// The stored text is loaded into gAdminPW unchanged. AdminPasswordMatches accepts the password
// typed in lower case against it.
TEST_F(PreferencesTest, TheAdminPasswordIsLoadedAsItsHash) {
    const QString stored = core::EncodeAdminPW(QStringLiteral("Praxis"));
    storeText(QStringLiteral("AdminPW"), stored);
    PromptScript prompts;
    core::LoadPreferences();
    EXPECT_EQ(core::gAdminPW, stored);
    EXPECT_TRUE(core::AdminPasswordMatches(QStringLiteral("praxis"), core::gAdminPW));
}

}  // namespace

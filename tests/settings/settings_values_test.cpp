// The settings window over a database with every table: what the loading shows, what
// saving writes to the preferences, the workstation's row, the settings file and the
// program's variables, and what Cancel leaves alone.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <utility>
#include <vector>

#include "core/admin_lock.h"
#include "core/database_schema.h"
#include "core/date_formats.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/station_registration.h"
#include "core/workstation_name.h"
#include "editor/control_colors.h"
#include "platform/vb/clock.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "settings/settings_window_fixture.h"
#include "support/prompt_script.h"
#include "support/refdata_fixture.h"

namespace {

using vb::Variant;

// This workstation "PC1" registered in a database with every table, the preferences
// loaded with their defaults; beside it the free profile "PC2" and the profile "PC3" of
// a workstation that is logged in.
class SettingsValuesTest : public FrmVorgabenTest {
  protected:
    void SetUp() override {
        FrmVorgabenTest::SetUp();
        // The clock is fixed on 2026-03-11, a Wednesday, so the date defaults are known, e.g. the
        // pattern date Monday 2026-03-09.
        vb::setClock([] { return QDateTime(QDate(2026, 3, 11), QTime(10, 0)); });
        core::InitDateFormat();
        openDatabase();
        core::gStationName = QStringLiteral("PC1");
        core::gStationId = core::GetStationPreferences(core::gStationName);
        // PC2 and PC3 are inserted after PC1's row, so they get the ids 2 and 3 that the profile
        // test reads; a null LoginDate marks PC2 free, and today's date marks PC3 logged in.
        addStation("PC2", Variant::null());
        addStation("PC3", Variant::fromDate(vb::Now()));
        core::LoadPreferences();
        ReferenceModelBuilder model;
        // The first name is empty, and only the three named profiles reach listStations.
        model.model().gStationNames = {QString(), "PC1", "PC2", "PC3"};
        // The page without a name is not offered, which leaves two entries in the start-page list.
        model.page(0, dayPlanPage("Day", "D1;"))
            .page(1, dayPlanPage(QString(), "D1;"))
            .page(2, dayPlanPage("Week", "D1;"));
        model.install();
    }
    void TearDown() override {
        // The globals are reset after the base teardown so each test starts from the defaults
        // again.
        FrmVorgabenTest::TearDown();
        core::resetProgramPreferences();
        core::resetStationOptions();
        core::resetAdminLock();
        core::resetDateFormats();
        core::gStationName.clear();
        refdata::gReferenceModel = refdata::ReferenceModel();
        vb::setClock(nullptr);
    }
    void addStation(const char* name, const Variant& login) {
        core::gDB.execute(
            QStringLiteral("INSERT INTO Stations (MachineName, Name, LoginDate) VALUES (?, ?, ?)"),
            {Variant(QString::fromLatin1(name)), Variant(QString::fromLatin1(name)), login});
    }
    settings::FrmVorgaben& open() {
        settings::ShowSettingsWindow();
        return settings::frmVorgaben();
    }
    // The stored value of a preference, read from the table.
    Variant stored(const QString& key) {
        // CopyMusterDatum, read back with dateValue, is asked for with the type 8 that dates are
        // saved with here; every other key uses 10, as text preferences do.
        const int type = QStringList{"CopyMusterDatum"}.contains(key) ? 8 : 10;
        return core::GetPreference(key, type, Variant());
    }
    Variant stationColumn(qint32 id, const QString& column) {
        db::Recordset row =
            core::gDB.openRecordset(QStringLiteral("SELECT * FROM Stations WHERE Kennummer = ?"),
                                    db::RecordsetType::Snapshot, {Variant::fromLong(id)});
        return row.value(column);
    }
    // Every preference row and every station row, as text.
    QStringList snapshot() {
        QStringList rows;
        // Null is written as <null>, apart from empty text, so the Cancel test notices any change
        // in either table.
        for (const char* table : {"tbl_preferences2", "Stations"}) {
            db::Recordset rs =
                core::gDB.openRecordset(QString::fromLatin1(table), db::RecordsetType::Snapshot);
            for (; !rs.eof(); rs.moveNext()) {
                QString line;
                for (int i = 0; i < rs.fieldCount(); ++i)
                    line += rs.fields(i).isNull() ? QStringLiteral("<null>|")
                                                  : rs.fields(i).value().toString() + '|';
                rows << line;
            }
        }
        return rows;
    }
};

TEST_F(SettingsValuesTest, AFreshDatabaseShowsTheDefaultsOfEverySetting) {
    // No page has this value, so the start-page list has no current entry.
    core::gStartupForm = -9;
    settings::FrmVorgaben& w = open();
    const std::pair<QCheckBox*, bool> boxes[] = {
        {w.chkPatsEnabled, true},
        {w.chkDeleteBasicCustomer, true},
        {w.chkTerminnotiz_im_Tagesplan, true},
        {w.chkHourSeparatorLinesVisible, true},
        {w.chkAlarmRepeat, true},
        {w.chkTableToolTipsEnabled, true},
        {w.chkFontColorAutomatic, true},
        {w.chkMilitaryTime, true},  // the English edition
        {w.chkAllowCollisions, false},
        {w.chkAnrede_im_Tagesplan, false},
        {w.chkPrintHeader, false},
        {w.chkBackupDate2FileName, false},
        {w.chkStation_is_ReadOnly, false},
        {w.chkDB_keep_closed, false},
    };
    for (const auto& [box, ticked] : boxes)
        EXPECT_EQ(box->isChecked(), ticked) << box->objectName().toStdString();
    EXPECT_EQ(w.tbFontSize->text(), "8");
    EXPECT_EQ(w.tbPrintFontSize->text(), "12");
    EXPECT_EQ(w.tbPrinterTopOffset->text(), "1000");
    EXPECT_EQ(w.tbPrinterLeftOffset->text(), "0");
    EXPECT_EQ(w.tbPrintTextWrapLen->text(), "");
    EXPECT_EQ(w.tbAlarmSoundFile->text(), "[System]");
    EXPECT_EQ(w.tbPassword->text(), "");
    EXPECT_TRUE(w.optFillSubCellDetails[1]->isChecked());
    EXPECT_TRUE(w.optBackupReminder[0]->isChecked());
    // The default pattern date is the Monday of the week holding the clock's date.
    EXPECT_EQ(w.tbCopyMusterDatum->text(),
              vb::Format(Variant::fromDate(vb::DateSerial(2026, 3, 9)), core::gDateFormat));
    EXPECT_EQ(editor::backColor(w.lbNormalTerminColor), 0xEEEEEE);
    EXPECT_EQ(editor::backColor(w.lbTableFixedRowColBackColor), 0x80FFFF);
    EXPECT_EQ(w.lbComputerName->text(), core::GetMachineName());
    // The named profiles and pages; this workstation's profile selected, no start page.
    ASSERT_EQ(w.listStations->count(), 3);
    EXPECT_EQ(w.listStations->currentText(), "PC1");
    ASSERT_EQ(w.listStartupForm->count(), 2);
    EXPECT_EQ(w.listStartupForm->itemData(1).toInt(), 3);
    EXPECT_EQ(w.listStartupForm->currentIndex(), -1);  // a view mode: no page
    EXPECT_EQ(w.lbObsoleteTermineCount->text(), "0");
    EXPECT_EQ(w.lbPatCount->text(), "0");
    EXPECT_TRUE(w.btnMoveInstallationToNetwork->isHidden());
    EXPECT_TRUE(w.btnErasePatDuplicates->isHidden());
}

TEST_F(SettingsValuesTest, TheLoadingShowsStoredValuesTheStationRowAndTheCounts) {
    core::SavePreference("PatsDisabled", true, 1);
    core::SavePreference("PrinterLeftOffset", -250, 4);
    core::SavePreference("PrintTextWrapLen", 80, 4);
    core::SavePreference("FillSubsequentCelldetails", 2, 4);
    core::SavePreference("AlarmSoundFile", "/srv/bell.wav", 10);
    core::SavePreference("AdminPW", core::EncodeAdminPW("secret"), 10);
    // -1 is the stored true: the box below shows it ticked.
    core::SavePreference("BackupDate2FileName", -1, 1);
    core::SavePreference("LastDefragDate", Variant::fromDate(vb::DateSerial(2026, 2, 1)), 8);
    core::SavePreference("LastBackupSavedOnStation", "PC2", 10);
    core::gDB.execute(
        "UPDATE Stations SET ReadOnly = -1, Autostart = 1, StartupForm = 3 "
        "WHERE Kennummer = ?",
        {Variant::fromLong(core::gStationId)});
    // The station row and the preferences are read again so the globals hold what was just written
    // past them.
    core::gStationId = core::GetStationPreferences(core::gStationName);
    core::LoadPreferences();
    // The administrator counts as already admitted, so opening does not ask for the stored
    // password.
    core::gAdminGiven = true;
    // Past appointments: one to count; one in the pattern week, one before 2005 and one
    // of tomorrow are spared.
    for (const auto& [begin, end] :
         {std::pair{vb::DateSerial(2026, 3, 2), vb::DateSerial(2026, 3, 2) + 0.1},
          {vb::DateSerial(2026, 3, 9) + 0.3, vb::DateSerial(2026, 3, 9) + 0.4},
          {vb::DateSerial(2004, 5, 1), vb::DateSerial(2004, 5, 1) + 0.1},
          {vb::DateSerial(2026, 3, 12), vb::DateSerial(2026, 3, 12) + 0.1}})
        core::gDB.execute("INSERT INTO Termine (Datum_Beginn, Datum_Ende) VALUES (?, ?)",
                          {Variant::fromDate(begin), Variant::fromDate(end)});
    core::gDB.execute("INSERT INTO Patienten (PatId) VALUES (1)");

    settings::FrmVorgaben& w = open();
    EXPECT_FALSE(w.chkPatsEnabled->isChecked());
    // The stored -250 is shown with its sign flipped.
    EXPECT_EQ(w.tbPrinterLeftOffset->text(), "250");
    EXPECT_EQ(w.tbPrintTextWrapLen->text(), "80");
    EXPECT_TRUE(w.optFillSubCellDetails[2]->isChecked());
    EXPECT_EQ(w.tbAlarmSoundFile->text(), "/srv/bell.wav");
    // The box shows a placeholder, never the stored hash.
    EXPECT_EQ(w.tbPassword->text(), QString::fromUtf8(settings::kPasswordPlaceholder));
    EXPECT_TRUE(w.chkBackupDate2FileName->isChecked());
    EXPECT_EQ(w.lbLastDefragDate->text(), Variant::fromDate(vb::DateSerial(2026, 2, 1)).toString());
    // Never backed up nor repaired: no date of 1899.
    EXPECT_EQ(w.lbLastBackupSavedDate->text(), "");
    EXPECT_EQ(w.lbLastRepairDate->text(), "");
    EXPECT_EQ(w.lbLastBackupSavedOnStation->text(), "PC2");
    EXPECT_TRUE(w.chkStation_is_ReadOnly->isChecked());
    // Autostart 1 ticks the box, while the untouched DesktopLink leaves its box clear.
    EXPECT_TRUE(w.chkCreateAutostartLink->isChecked());
    EXPECT_FALSE(w.chkCreateDesktopLink->isChecked());
    EXPECT_EQ(w.listStartupForm->currentText(), "Week");
    // Of the four past appointments only 2026-03-02 is counted.
    EXPECT_EQ(w.lbObsoleteTermineCount->text(), "1");
    EXPECT_EQ(w.lbPatCount->text(), "1");
}

TEST_F(SettingsValuesTest, SavingWritesEachKindOfValueToItsStoreAndVariable) {
    settings::FrmVorgaben& w = open();
    w.chkPatsEnabled->setChecked(false);
    w.chkAllowCollisions->setChecked(true);
    // One step up from the default 8 gives 9.
    w.btnFontSizeStep[0]->click();
    w.tbPrintFontSize->setText("31");
    // The guards run on losing focus: 31 becomes 30, and 10 becomes empty, which saves as 0.
    w.tbPrintFontSize_LostFocus();
    w.tbPrintTextWrapLen->setText("10");
    w.tbPrintTextWrapLen_LostFocus();
    w.tbPrinterTopOffset->setText("500");
    // Offsets are saved negated: 500 becomes -500 and -50 becomes 50.
    w.tbPrinterLeftOffset->setText("-50");
    w.optFillSubCellDetails[0]->setChecked(true);
    w.optBackupReminder[2]->setChecked(true);
    editor::setBackColor(w.lbTableFixedRowColBackColor, 0x123456);
    w.tbCopyMusterDatum->setText(vb::Format(Variant::fromDate(vb::DateSerial(2026, 4, 15)),
                                            core::gDateFormat));  // a Wednesday
    w.tbAlarmSoundFile->setText(" /srv/gong.wav ");
    w.chkBackupDate2FileName->setChecked(true);
    w.chkStation_is_ReadOnly->setChecked(true);
    w.chkCreateDesktopLink->setChecked(true);
    w.listStartupForm->setCurrentIndex(1);
    // The path under folder_ is written to the settings file relative to it, ending in CR LF.
    w.tbDBName->setText(folder_ + "data/vesk.mdb");
    PromptScript prompts;
    w.btnSave_Click();

    // The save counts one start; Cancel leaves this count at 0.
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(settingsFile(), QByteArray("DBname=data/vesk.mdb\r\n"));
    const std::pair<const char*, QString> preferences[] = {
        {"PatsDisabled", "True"},
        {"AllowCollisions", "True"},
        {"DayTableFontSize", "9"},
        {"PrintFontSize", "30"},
        {"PrintTextWrapLen", "0"},
        {"PrinterTopOffset", "-500"},
        {"PrinterLeftOffset", "50"},
        {"FillSubsequentCelldetails", "0"},
        {"BackupReminder", "2"},
        {"TableFixedRowColBackColor", QString::number(0x123456)},
        {"AlarmSoundFile", "/srv/gong.wav"},
        {"BackupDate2FileName", "True"},
    };
    for (const auto& [key, value] : preferences)
        EXPECT_EQ(stored(key).toString(), value) << key;
    // Wednesday 2026-04-15 is saved as the Monday of its week, 2026-04-13.
    EXPECT_EQ(stored("CopyMusterDatum").dateValue(), vb::DateSerial(2026, 4, 13));
    EXPECT_TRUE(core::gPatsDisabled);
    EXPECT_EQ(core::gPrintFontSize, 30);
    EXPECT_EQ(core::gPrinterTopOffset, -500);
    EXPECT_EQ(core::gCopyMusterDatum, vb::DateSerial(2026, 4, 13));
    EXPECT_EQ(core::gAlarmSoundFile, "/srv/gong.wav");
    EXPECT_EQ(stationColumn(core::gStationId, "ReadOnly").toDouble(), -1);
    EXPECT_EQ(stationColumn(core::gStationId, "DesktopLink").toDouble(), -1);
    EXPECT_EQ(stationColumn(core::gStationId, "StartupForm").toDouble(), 3);
    EXPECT_TRUE(core::gReadOnly);
    EXPECT_EQ(core::gStartupForm, 3);
}

TEST_F(SettingsValuesTest, SavingWritesOnlyWhatWasChangedHere) {
    settings::FrmVorgaben& w = open();
    // Meanwhile another workstation saves its choices.
    core::SavePreference("AllowCollisions", true, 1);
    core::SavePreference("PrintFontSize", 20, 4);
    core::gDB.execute("UPDATE Stations SET Autostart = -1 WHERE Kennummer = ?",
                      {Variant::fromLong(core::gStationId)});
    w.chkAnrede_im_Tagesplan->setChecked(true);
    w.chkCreateDesktopLink->setChecked(true);
    PromptScript prompts;
    w.btnSave_Click();
    EXPECT_EQ(stored("AllowCollisions").toString(), "True");
    EXPECT_EQ(stored("PrintFontSize").toString(), "20");
    EXPECT_EQ(stored("Anrede_im_Tagesplan").toString(), "True");
    // The Autostart of the other writer survives, and the DesktopLink changed here is written.
    EXPECT_EQ(stationColumn(core::gStationId, "Autostart").toDouble(), -1);
    EXPECT_EQ(stationColumn(core::gStationId, "DesktopLink").toDouble(), -1);
}

TEST_F(SettingsValuesTest, CancelChangesNothing) {
    // Taken before the window opens, so whatever the opening itself wrote would also show.
    const QStringList before = snapshot();
    settings::FrmVorgaben& w = open();
    w.chkPatsEnabled->setChecked(false);
    w.tbPrinterTopOffset->setText("5");
    w.tbPassword->setText("new");
    // The box is marked as edited, so it would count as a password change if saving happened.
    w.tbPassword->setModified(true);
    w.chkStation_is_ReadOnly->setChecked(true);
    w.listStations->setCurrentIndex(1);
    w.tbDBName->setText("other.mdb");
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(core::gPatsDisabled);
    EXPECT_TRUE(core::gAdminPW.isEmpty());
    EXPECT_EQ(settingsFile(), QByteArray());
    // Closing without saving counts one start view and no start.
    EXPECT_EQ(startViews_, 1);
    EXPECT_EQ(starts_, 0);
}

TEST_F(SettingsValuesTest, ThePasswordBoxKeepsSetsOrRemovesTheStoredHash) {
    struct Case {
        const char* name;
        QString typed;  // empty: the box is left alone
        bool edit;
        QString matches;  // a password the stored form then matches; empty: no lock
    };
    const Case cases[] = {
        {"unchanged", {}, false, "old"},
        {"emptied", "", true, {}},
        {"new text", " neu ", true, "neu"},
        {"first 16 characters", "abcdefghijklmnopqrst", true, "abcdefghijklmnop"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString hash = core::EncodeAdminPW("old");
        core::SavePreference("AdminPW", hash, 10);
        core::gAdminPW = hash;
        core::gAdminGiven = true;
        settings::FrmVorgaben& w = open();
        // The box never shows the stored password.
        EXPECT_NE(w.tbPassword->text(), "old");
        if (c.edit) {
            w.tbPassword->selectAll();
            w.tbPassword->setFocus();
            // The text is cleared and typed as a user does, which marks the box as edited.
            QTest::keyClick(w.tbPassword, Qt::Key_Delete);
            QTest::keyClicks(w.tbPassword, c.typed);
        }
        PromptScript prompts;
        w.btnSave_Click();
        const QString now = stored("AdminPW").toString();
        // A box left alone keeps the very hash that was stored.
        if (!c.edit) {
            EXPECT_EQ(now, hash);
        }
        if (c.matches.isEmpty()) {
            EXPECT_TRUE(now.isEmpty());
        } else {
            EXPECT_TRUE(core::AdminPasswordMatches(c.matches, now));
            EXPECT_EQ(core::gAdminPW, now);
        }
        // What is stored is the salted hash (scheme, rounds, salt, hash), never the password;
        // a random salt or hash may hold any letters, so the password is looked for as a field.
        if (!now.isEmpty()) {
            const QStringList parts = now.split(QLatin1Char('$'));
            EXPECT_EQ(parts.size(), 4) << now.toStdString();
            EXPECT_FALSE(parts.contains(c.matches)) << now.toStdString();
        }
    }
}

// A password typed into the box and saved, and after the program started anew typed at the
// question as it was set: the administrator gets in, with blanks at its ends too. The box takes
// 16 characters from the first that is not a blank; one more typed there and at the question
// gets in as the 16 do, fewer do not.
TEST_F(SettingsValuesTest, APasswordGetsInAfterARestartTypedAsItWasSet) {
    const struct {
        const char* typed;
        const char* box;                                    // what the box then holds
        std::vector<std::pair<const char*, bool>> entries;  // typed at the question; gets in
    } cases[] = {
        {"Praxis-Am-Markt-7",
         "Praxis-Am-Markt-",
         {{"Praxis-Am-Markt-7", true}, {"PRAXIS-AM-MARKT-", true}, {"Praxis-Am-Markt", false}}},
        {"geheim ", "geheim ", {{"geheim ", true}, {"GEHEIM", true}, {"gehei", false}}},
        {" geheim", " geheim", {{" geheim", true}, {"geheim", true}}},
        {"  abcdefghijklmnopq",
         "  abcdefghijklmnop",
         {{"  abcdefghijklmnopq", true}, {"abcdefghijklmnop", true}, {"  abcdefghijklmn", false}}},
    };
    // Each case opens a fresh window with the administrator admitted, so no password is asked
    // before typing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        core::gAdminGiven = true;
        settings::FrmVorgaben& w = open();
        w.tbPassword->setFocus();
        w.tbPassword->selectAll();
        QTest::keyClick(w.tbPassword, Qt::Key_Delete);
        QTest::keyClicks(w.tbPassword, QString::fromLatin1(c.typed));
        EXPECT_EQ(w.tbPassword->text(), QString::fromLatin1(c.box));
        {
            PromptScript prompts;
            QTest::mouseClick(w.btnSave, Qt::LeftButton);
        }
        // The preferences are read again as after a restart, so the check below sees only what was
        // stored.
        core::LoadPreferences();
        for (const auto& [entry, getsIn] : c.entries) {
            SCOPED_TRACE(entry);
            // The lock is reset before each entry so every entry is asked for anew.
            core::resetAdminLock();
            PromptScript prompts;
            prompts.expectPassword("", QString::fromLatin1(entry));
            // A refused entry is followed by a message about limited access.
            if (!getsIn)
                prompts.expectMessage("limited access");
            EXPECT_EQ(core::CheckAdminPassword(), getsIn);
        }
    }
}

TEST_F(SettingsValuesTest, AProfileSwitchTakesAFreeRowAndRefusesOneInUse) {
    const qint32 own = core::gStationId;
    {
        settings::FrmVorgaben& w = open();
        w.listStations->setCurrentIndex(w.listStations->findText("PC3"));
        PromptScript prompts;
        // PC3 is logged in, so the switch is refused with a message naming it; the window stays
        // open and neither row changes.
        prompts.expectMessage("PC3");
        w.btnSave_Click();
        EXPECT_TRUE(settings::frmVorgabenLoaded());
        EXPECT_EQ(stationColumn(3, "MachineName").toString(), "PC3");
        EXPECT_EQ(stationColumn(own, "MachineName").toString(), "PC1");
        EXPECT_EQ(starts_, 0);
        EXPECT_EQ(settingsFile(), QByteArray());
        w.btnClose_Click();
    }
    settings::FrmVorgaben& w = open();
    w.listStations->setCurrentIndex(w.listStations->findText("PC2"));
    w.chkShowBirthdays_on_startup->setChecked(true);
    PromptScript prompts;
    w.btnSave_Click();
    // The switch moves this workstation to PC2's row, id 2: the old row loses its machine name and
    // login date, and the box ticked before saving lands in the new row.
    EXPECT_EQ(core::gStationId, 2);
    EXPECT_EQ(core::gStationDisplayName, "PC2");
    EXPECT_EQ(stationColumn(own, "MachineName").toString(), "");
    EXPECT_TRUE(stationColumn(own, "LoginDate").isNull());
    EXPECT_EQ(stationColumn(2, "MachineName").toString(), "PC1");
    EXPECT_EQ(stationColumn(2, "ShowBirthdays_on_startup").toDouble(), -1);
}

TEST_F(SettingsValuesTest, ASetPasswordIsAskedForWhenTheWindowOpens) {
    // A password is set but the administrator is not admitted, so every opening below asks.
    core::gAdminPW = core::EncodeAdminPW("geheim");
    {
        PromptScript prompts;
        // Cancelling the question leaves the window unloaded, with no start view or end counted.
        prompts.expectPasswordCancelled("");
        settings::ShowSettingsWindow();
        EXPECT_FALSE(settings::frmVorgabenLoaded());
        EXPECT_EQ(startViews_ + ends_, 0);
    }
    {
        // From the backup reminder only the backup stays possible.
        PromptScript prompts;
        // A wrong password opened from the backup reminder shows a message, then opens the data
        // care tab with only backup and close enabled.
        prompts.expectPassword("", "wrong").expectMessage("");
        settings::ShowSettingsWindow(settings::kTabGeneral,
                                     settings::SettingsOpening::BackupReminder);
        settings::FrmVorgaben& w = settings::frmVorgaben();
        EXPECT_EQ(w.SSTab1->currentIndex(), settings::kTabDataCare);
        EXPECT_TRUE(w.btnDoBackup->isEnabled());
        EXPECT_TRUE(w.btnClose->isEnabled());
        for (QWidget* locked :
             std::initializer_list<QWidget*>{w.btnSave, w.cmdSQL, w.btnShutdown, w.btnDefragMDB,
                                             w.btnDeleteOldTermine, w.tbPassword, w.tbDBName})
            EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
        w.btnClose_Click();
    }
    PromptScript prompts;
    // The stored password matches regardless of case, so GEHEIM unlocks saving.
    prompts.expectPassword("", "GEHEIM");
    settings::ShowSettingsWindow();
    EXPECT_TRUE(settings::frmVorgaben().btnSave->isEnabled());
}

}  // namespace

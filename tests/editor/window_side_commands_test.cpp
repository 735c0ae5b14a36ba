// The appointment window's side commands: text blocks, the clipboard copy, the change
// history, help by tab and the jump to the appointment's day.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "calendar/frm_terminliste.h"
#include "config/frm_resourcen.h"
#include "core/help_window.h"
#include "core/preferences.h"
#include "core/program_file.h"
#include "core/program_preferences.h"
#include "core/settings_file.h"
#include "core/window_utils.h"
#include "support/prompt_script.h"
#include "window_fixture.h"

namespace {

// Fixture that adds three text-block rows before each test, the second with empty text, and after
// each test releases the day-list window that the day button may have opened before the base
// fixture tears down.
class SideCommandsTest : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        data.row("Textbausteine", {{"Kennummer", 1}, {"myText", "Call back"}});
        // The empty text is expected to stay out of the window's list, so the list holds two items
        // and Fasting sits at index 1 with its Kennummer 3 as item data.
        data.row("Textbausteine", {{"Kennummer", 2}, {"myText", ""}});
        data.row("Textbausteine", {{"Kennummer", 3}, {"myText", "Fasting"}});
    }
    void TearDown() override {
        calendar::releaseFrmTerminliste();
        EditorWindowTest::TearDown();
    }
    // Clicks three pixels in from the widget's top-left corner with the given button, since the
    // text-block button does different things for left, middle and right clicks.
    static void click(QWidget* button, Qt::MouseButton which) {
        QTest::mouseClick(button, which, {}, QPoint(3, 3));
    }
};

TEST_F(SideCommandsTest, TextBlocksAreAppendedToTheNotes) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    w.show();
    QListWidget* list = w.listTextbausteine;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(1)->text(), "Fasting");
    EXPECT_EQ(list->item(1)->data(core::kItemDataRole).toInt(), 3);

    // A left click shows the list; picking a row on a new appointment makes the note that text and
    // hides the list again.
    click(w.btnTextbausteine, Qt::LeftButton);
    ASSERT_FALSE(list->isHidden());
    list->setCurrentRow(1);
    EXPECT_EQ(w.tbInfo->toPlainText(), "Fasting");
    EXPECT_TRUE(list->isHidden());

    // Worked example: " Pain" plus the picked "Call back" gives "Pain Call back", so the text is
    // appended after one space and the leading blank of the old note is dropped. The middle button
    // opens the list as well.
    w.tbInfo->setPlainText(" Pain");
    click(w.btnTextbausteine, Qt::MiddleButton);
    list->setCurrentRow(0);
    EXPECT_EQ(w.tbInfo->toPlainText(), "Pain Call back");
    // Two left clicks open the list and close it again, leaving it hidden.
    click(w.btnTextbausteine, Qt::LeftButton);
    click(w.btnTextbausteine, Qt::LeftButton);
    EXPECT_TRUE(list->isHidden());

    // The right button edits the table; the list keeps what it had.
    click(w.btnTextbausteine, Qt::RightButton);
    ASSERT_TRUE(config::frmResourcenLoaded());
    EXPECT_EQ(config::frmResourcen().mTableName, "Textbausteine");
    EXPECT_EQ(config::frmResourcen().windowTitle(), "Text blocks definition");
    EXPECT_EQ(list->count(), 2);
}

TEST_F(SideCommandsTest, ClipboardGetsTheAppointmentAsLines) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:00", "10:30", "11.03.2026", QString(), 1, -1, 0, 0);
    {
        // Scoped so the expected message is checked when the block ends, before the clipboard is
        // read.
        PromptScript prompts;
        prompts.expectMessage(
            PromptScript::exactly("The appointment was copied to the Windows clipboard."));
        w.btnCopyToClipboard->click();
    }
    // With no person and no notes the text is two lines, each ending in CRLF: the begin and end as
    // date and time, then the person button's caption and " : " with nothing after it. The end
    // time is read from the window rather than written out.
    EXPECT_EQ(QApplication::clipboard()->text(), "11.03.2026 10:00 - 11.03.2026 " +
                                                     w.tbZeit[1]->text() + "\r\n" +
                                                     w.btnPatient[0]->text() + " : \r\n");

    w.CreateTermin("11:00", "11:45", "12.03.2026", QString(), 1, 7, 0, 4);
    w.tbInfo->setPlainText("first\nsecond");
    w.chkUntersuchungen(2)->setChecked(true);
    w.chkUntersuchungen(3)->setChecked(true);
    PromptScript prompts;
    prompts.expectMessage("clipboard");
    w.btnCopyToClipboard->click();
    // Seven parts: the time line, the person line, "Reserve", the two note lines split at the
    // newline, the services, and an empty part after the final CRLF.
    const QStringList lines = QApplication::clipboard()->text().split("\r\n");
    ASSERT_EQ(lines.size(), 7) << lines.join('|').toStdString();
    EXPECT_EQ(lines[1], w.btnPatient[0]->text() + " : " + w.tbPatient->text());
    EXPECT_TRUE(lines[1].contains("Meier"));
    EXPECT_EQ(lines[2], "Reserve");
    EXPECT_EQ(lines[3], "first");
    EXPECT_EQ(lines[4], "second");
    EXPECT_EQ(lines[5], "Services: Massage, Ultrasound");
    EXPECT_EQ(lines[6], "");
}

TEST_F(SideCommandsTest, ClipboardListsTheServicesInThePanelsOrder) {
    // Positions are set before the window is built so that its panel places Ultrasound above
    // Massage; the services line then follows the panel's order, not the method index.
    refdata::gMethods[2].Position = 3;  // Massage below Ultrasound in the panel
    refdata::gMethods[3].Position = 2;
    editor::FrmTerminsuche& w = window();
    ASSERT_LT(w.panelTopTwips(w.chkUntersuchungen(3)), w.panelTopTwips(w.chkUntersuchungen(2)));
    w.CreateTermin("11:00", "11:45", "12.03.2026", QString(), 1, -1, 0, 0);
    w.chkUntersuchungen(2)->click();
    w.chkUntersuchungen(3)->click();
    PromptScript prompts;
    prompts.expectMessage("clipboard");
    w.btnCopyToClipboard->click();
    EXPECT_TRUE(QApplication::clipboard()->text().endsWith("Services: Ultrasound, Massage\r\n"))
        << QApplication::clipboard()->text().toStdString();
}

// Three double-clicks on the modified date: a stored appointment with the log off and a new one
// with the log on open nothing; only the stored one with the log on opens the history, titled with
// its id.
TEST_F(SideCommandsTest, ChangeHistoryOnlyForAStoredAppointmentWithTheLogOn) {
    const int id = addTermin(at(11, "10:00"), at(11, "11:00"), "D1;");
    editor::FrmTerminsuche& w = window();
    w.ShowTermin(id, 0);
    QTest::mouseDClick(w.lbModifiedDate, Qt::LeftButton);
    EXPECT_FALSE(config::frmResourcenLoaded());
    core::gChangeLogEnabled = true;
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    QTest::mouseDClick(w.lbModifiedDate, Qt::LeftButton);
    EXPECT_FALSE(config::frmResourcenLoaded());
    w.ShowTermin(id, 0);
    QTest::mouseDClick(w.lbModifiedDate, Qt::LeftButton);
    ASSERT_TRUE(config::frmResourcenLoaded());
    EXPECT_EQ(config::frmResourcen().windowTitle(),
              "Change history for appointment " + QString::number(id));
}

// The installation switches the change log on in the settings file beside the program:
// the start reads it, saving an appointment logs it, the history opens, and saving the
// settings keeps the line.
TEST_F(SideCommandsTest, ChangeLogSwitchedOnInTheSettingsFile) {
    QTemporaryDir folder;
    // Both paths point into the temporary folder so the settings file is written there; the
    // trailing slash matters because the program name is appended directly.
    core::gAppPath = folder.path() + "/";
    core::setProgramFilePath(core::gAppPath + "vesk");
    {
        QFile file(core::SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("DBname=" + data.path() + "\r\nChangeLog=1\r\n").toLocal8Bit());
    }
    core::ReadIniFile(core::SettingsFilePath());
    core::LoadPreferences();
    ASSERT_TRUE(core::gChangeLogEnabled);

    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    // Saving the new appointment through the save button stores it and writes its "Neu" entry to
    // the change log.
    QTest::mouseClick(w.btnReservierung[1], Qt::LeftButton);
    const int id = w.TerminId;
    ASSERT_GT(id, 0);
    db::Recordset log = core::gDB.openRecordset(
        "SELECT tcl_aktion FROM tbl_termin_changelog WHERE tcl_termin_id = ?",
        db::RecordsetType::ForwardOnly, {id});
    ASSERT_FALSE(log.eof());
    EXPECT_EQ(log.value("tcl_aktion").toString(), "Neu");

    w.ShowTermin(id, 0);
    QTest::mouseDClick(w.lbModifiedDate, Qt::LeftButton);
    ASSERT_TRUE(config::frmResourcenLoaded());
    EXPECT_EQ(config::frmResourcen().windowTitle(),
              "Change history for appointment " + QString::number(id));

    // Writing the settings back must keep the ChangeLog line in its CRLF form.
    core::WriteIniFile(core::SettingsFilePath());
    QFile file(core::SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("\r\nChangeLog=1\r\n"));
    // Resets the program path and settings file so later tests do not read the temporary folder,
    // which is deleted at the end of this scope.
    core::setProgramFilePath(QString());
    core::resetSettingsFile();
}

TEST_F(SideCommandsTest, HelpFollowsTheTabsShown) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    struct Case {
        int outer, inner;
        const char* topic;
    };
    // Each case names the outer and inner tab shown and the topic expected; outer 0 with inner 2
    // has no topic.
    for (const Case& c : {Case{0, 0, "Termindetails.htm"}, Case{0, 1, "Alarm.htm"}, Case{0, 2, ""},
                          Case{1, 0, "Terminsuche.htm"}, Case{2, 1, "ReserveCorrect.htm"}}) {
        w.SSTab1->setCurrentIndex(c.outer);
        w.SSTab2->setCurrentIndex(c.inner);
        EXPECT_EQ(w.HelpTopicOfTabs(), QString::fromLatin1(c.topic)) << c.outer << c.inner;
    }
    w.SSTab1->setCurrentIndex(0);
    w.SSTab2->setCurrentIndex(1);
    ASSERT_TRUE(w.btnHelp->isEnabled());
    w.btnHelp->click();
    EXPECT_TRUE(core::HelpWindow::instance()->currentPage().toString().endsWith("Alarm.htm"));
    // On the tab that has no topic, the help window still shows Alarm.htm after the help menu is
    // used.
    w.SSTab2->setCurrentIndex(2);
    w.menuHelp->trigger();
    EXPECT_TRUE(core::HelpWindow::instance()->currentPage().toString().endsWith("Alarm.htm"));
}

TEST_F(SideCommandsTest, DayButtonShowsAValidDayAndHidesTheWindow) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin("10:00", QString(), "11.03.2026", QString(), 1, -1, 0, 0);
    w.show();
    // An impossible date keeps the window open and opens no day list; a valid date hides the
    // window and shows the day list at that date.
    w.tbDatum[0]->setText("31.02.2026");
    w.btnShowDayTermine->click();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(calendar::frmTerminlisteLoaded());
    w.tbDatum[0]->setText("12.03.2026");
    w.btnShowDayTermine->click();
    EXPECT_FALSE(w.isVisible());
    ASSERT_TRUE(calendar::frmTerminlisteLoaded());
    EXPECT_EQ(calendar::frmTerminliste().tbFormDate->text(), "12.03.2026");
}

}  // namespace

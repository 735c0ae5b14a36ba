/*
 * Tests the settings window's everyday behaviour: its captions and tabs, the database path it
 * shows, what Save, Cancel, the close button, the search button and Enter do, the help topic of
 * each tab, and what activating it does to the main window's flag. Each test runs against the
 * fixture's folder and counters, where starts_, startViews_ and ends_ record a restart, a return
 * to the start view and an end of the program, and settingsFile() reads back what a save wrote.
 * Most tests open the database first; the others check the window without one. PromptScript scopes
 * answer the messages and file dialogs the window shows.
 */
#include "settings/frm_vorgaben.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "core/db_connection.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/texts.h"
#include "platform/ui/form_registry.h"
#include "settings/settings_window_fixture.h"
#include "support/prompt_script.h"

namespace {

TEST_F(FrmVorgabenTest, TheWindowShowsItsCaptionsTabsAndTheDatabasePath) {
    openDatabase();
    settings::ShowSettingsWindow();
    settings::FrmVorgaben& w = settings::frmVorgaben();
    EXPECT_EQ(w.objectName(), "frmVorgaben");
    EXPECT_EQ(w.windowTitle(), "Program preferences " + core::gTitle + " " + core::gVersion);
    EXPECT_FALSE(w.isModal());
    // Four tabs in this order; index 2 is the data care tab that the second ShowSettingsWindow
    // call below selects.
    ASSERT_EQ(w.SSTab1->count(), 4);
    const QStringList tabs = {"General", "Workstation", "Data care", "Appointments"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w.SSTab1->tabText(i), tabs[i]);
    EXPECT_EQ(w.SSTab1->currentIndex(), 0);
    EXPECT_EQ(w.Label1.at(0)->text(), "Path to database file");
    EXPECT_EQ(w.btnSearchDB_Path->text(), "Search");
    EXPECT_EQ(w.btnSave->text(), "Save");
    EXPECT_EQ(w.btnClose->text(), "Cancel");
    EXPECT_EQ(w.btnHelp->text(), "Help");
    EXPECT_EQ(w.tbDBName->text(), database_);

    // Opening it again brings the same window, on the tab asked for.
    settings::ShowSettingsWindow(settings::kTabDataCare);
    // A second call reuses the loaded window instead of building a new one, so the reference taken
    // above stays valid.
    EXPECT_EQ(&settings::frmVorgaben(), &w);
    EXPECT_EQ(w.SSTab1->currentIndex(), 2);
}

// A save that changes nothing must not put the bare file name in place of the path.
TEST_F(FrmVorgabenTest, WithoutADatabaseTheConfiguredNameIsShownWhole) {
    // Without an open database the box must show this configured string unchanged, backslashes and
    // all, not a bare file name.
    core::gDBName = QStringLiteral("\\\\server\\praxis\\termine.mdb");
    settings::ShowSettingsWindow();
    EXPECT_EQ(settings::frmVorgaben().tbDBName->text(), "\\\\server\\praxis\\termine.mdb");
}

TEST_F(FrmVorgabenTest, SavingClosesTheMainWindowsWritesTheSettingsAndStartsAgain) {
    openDatabase();
    QPointer<QWidget> calendar = new QWidget;
    calendar->setObjectName(QStringLiteral("frmTerminliste"));
    QPointer<QWidget> console = new QWidget;
    console->setObjectName(QStringLiteral("frmSQL"));
    ui::registerForm(calendar);
    ui::registerForm(console);

    settings::ShowSettingsWindow();
    settings::FrmVorgaben* w = &settings::frmVorgaben();
    QPointer<settings::FrmVorgaben> window = w;
    // The surrounding spaces are trimmed, and a path under folder_ is written to the settings file
    // relative to it, while gDBPath and gDBFolder get the full path.
    w->tbDBName->setText("  " + folder_ + "Data/appointments.mdb ");
    PromptScript prompts;
    QTest::mouseClick(w->btnSave, Qt::LeftButton);

    // Saving closes the window named frmTerminliste but leaves frmSQL open.
    EXPECT_TRUE(calendar.isNull());
    EXPECT_FALSE(console.isNull());  // other windows stay open
    EXPECT_EQ(settingsFile(), QByteArray("DBname=Data/appointments.mdb\r\n"));
    EXPECT_EQ(core::gDBPath, folder_ + "Data/appointments.mdb");
    EXPECT_EQ(core::gDBFolder, folder_ + "Data/");
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(startViews_, 0);
    EXPECT_FALSE(settings::frmVorgabenLoaded());
    // The closed window's name is recorded in upper case.
    EXPECT_EQ(ui::gLastFormName, "FRMVORGABEN");
    // The window is removed by a deferred delete, so the QPointer becomes null only once posted
    // DeferredDelete events are processed.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    delete console;
}

TEST_F(FrmVorgabenTest, SavingWithoutADatabaseWritesTheSettingsAndStartsAgain) {
    core::gDBName = QStringLiteral("missing.mdb");
    settings::ShowSettingsWindow();
    // A save still writes the settings file and restarts when no database is open, and the program
    // does not end.
    settings::frmVorgaben().tbDBName->setText(QStringLiteral("vesk.mdb"));
    PromptScript prompts;
    settings::frmVorgaben().btnSave_Click();
    EXPECT_EQ(settingsFile(), QByteArray("DBname=vesk.mdb\r\n"));
    EXPECT_EQ(core::gDBPath, database_);
    EXPECT_EQ(starts_, 1);
    EXPECT_EQ(ends_, 0);
}

TEST_F(FrmVorgabenTest, ASaveThatCantReachTheDatabaseKeepsTheWindowOpen) {
    openDatabase();
    // With the connection closed, the save writes the settings file but does not restart, and the
    // window stays loaded.
    core::gDB.close();  // closed for maintenance: the save can't write the database
    core::gDBIsOpen = false;
    settings::ShowSettingsWindow();
    PromptScript prompts;
    settings::frmVorgaben().btnSave_Click();
    EXPECT_EQ(settingsFile(), QByteArray("DBname=vesk.mdb\r\n"));
    EXPECT_TRUE(settings::frmVorgabenLoaded());
    EXPECT_EQ(starts_, 0);
    // Cancel then brings the main window back.
    settings::frmVorgaben().btnClose_Click();
    EXPECT_EQ(startViews_, 1);
}

TEST_F(FrmVorgabenTest, ClosingWithoutSavingShowsTheStartViewOrEndsWithoutADatabase) {
    openDatabase();
    settings::ShowSettingsWindow();
    QTest::mouseClick(settings::frmVorgaben().btnClose, Qt::LeftButton);
    EXPECT_EQ(startViews_, 1);
    EXPECT_EQ(ends_, 0);
    EXPECT_FALSE(settings::frmVorgabenLoaded());

    // With the connection state reset there is no database, so closing the window ends the program
    // instead of showing the start view, and no settings file is written.
    core::ResetDbConnectionState();
    settings::ShowSettingsWindow();
    settings::frmVorgaben().close();  // the window's close button
    EXPECT_EQ(startViews_, 1);
    EXPECT_EQ(ends_, 1);
    EXPECT_EQ(starts_, 0);
    EXPECT_FALSE(QFile::exists(folder_ + "vesk.ini"));
}

TEST_F(FrmVorgabenTest, EnterInTheDatabaseBoxDoesNothing) {
    openDatabase();
    settings::ShowSettingsWindow();
    settings::FrmVorgaben& w = settings::frmVorgaben();
    w.tbDBName->setFocus();
    // Neither Return nor Enter in the box may save or close the window.
    QTest::keyClick(w.tbDBName, Qt::Key_Return);
    QTest::keyClick(w.tbDBName, Qt::Key_Enter);
    EXPECT_TRUE(settings::frmVorgabenLoaded());
    EXPECT_EQ(starts_ + startViews_ + ends_, 0);
}

TEST_F(FrmVorgabenTest, TheSearchButtonPutsTheChosenFileIntoTheBox) {
    openDatabase();
    settings::ShowSettingsWindow();
    settings::FrmVorgaben& w = settings::frmVorgaben();
    w.tbDBName->setText(QStringLiteral("other.mdb"));
    {
        PromptScript prompts;
        // An empty answer is a cancelled dialog, which leaves the box as it was; the dialog opens
        // on the box's name resolved against folder_.
        prompts.expectOpenFile("Path to database file", QString());  // cancelled
        w.btnSearchDB_Path_Click();
        EXPECT_EQ(prompts.shown().at(0).fileName, folder_ + "other.mdb");
        EXPECT_EQ(prompts.shown().at(0).directory, folder_);
        EXPECT_EQ(prompts.shown().at(0).filter, "Vesk database (*.mdb)|*.mdb");
    }
    EXPECT_EQ(w.tbDBName->text(), "other.mdb");
    PromptScript prompts;
    prompts.expectOpenFile("Path to database file", QStringLiteral("/srv/praxis/vesk.mdb"));
    w.btnSearchDB_Path_Click();
    EXPECT_EQ(w.tbDBName->text(), "/srv/praxis/vesk.mdb");
    EXPECT_EQ(starts_, 0);  // only a save takes it over
}

TEST_F(FrmVorgabenTest, HelpFollowsTheTabShown) {
    const QStringList topics = {"frmVorgaben.htm", "frmVorgaben.htm#arbeitsplatz",
                                "frmVorgaben.htm#datenpflege", "frmVorgaben.htm#termine"};
    // Each tab index from 0 to 3 maps to the same page, and every tab but the first adds its own
    // anchor.
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_EQ(settings::HelpTopicOfTab(tab), topics[tab]);
}

TEST_F(FrmVorgabenTest, ActivatingTheWindowStopsTheCalendarsRefresh) {
    openDatabase();
    core::gMainWindowActive = true;
    settings::ShowSettingsWindow();
    // Sending WindowActivate directly runs the window's activation handling without a real change
    // of focus.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&settings::frmVorgaben(), &activate);
    EXPECT_FALSE(core::gMainWindowActive);
}

}  // namespace

/*
 * Tests how the program ends. QuitProgram logs the workstation out, releases the database and
 * calls the process end once. CloseAllFormsAndDB closes the registered main windows in order, even
 * those that only hide themselves, and closes the database so that gDB_Open_Temp will not reopen
 * it. ShowStartView calls whatever function is installed. The fixture replaces the process end
 * with a counter so that the test process keeps running, and it resets that replacement and the
 * form registry before the base TearDown.
 */
#include "core/program_end.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/form_registry.h"
#include "platform/vb/conversions.h"
#include "program_database.h"
#include "support/prompt_script.h"

namespace {

class ProgramEndTest : public ProgramDatabaseTest {
  protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        // Counts calls instead of ending the process.
        core::setProcessEnd([this] { ++ended_; });
    }
    void TearDown() override {
        core::resetProgramEnd();
        ui::resetFormRegistry();
        ProgramDatabaseTest::TearDown();
    }
    int ended_ = 0;
};

TEST_F(ProgramEndTest, QuitLogsTheWorkstationOutAndReleasesTheDatabase) {
    PromptScript prompts;
    // Registers the workstation PC1 so that QuitProgram has a station to log out.
    core::gStationId = core::GetStationPreferences(QStringLiteral("PC1"));
    core::QuitProgram();
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(core::gDB.isOpen());
    EXPECT_FALSE(core::gDBAssigned);
    // A separate connection opened on the file after gDB closed shows what QuitProgram left in the
    // Stations table.
    db::Database check;
    check.open(path_);
    EXPECT_TRUE(check.openRecordset(QStringLiteral("SELECT LoginDate FROM Stations"))
                    .value(QStringLiteral("LoginDate"))
                    .isNull());
}

TEST_F(ProgramEndTest, QuitWithoutADatabaseEndsWithoutAMessage) {
    // Drops the fixture's open database before quitting.
    core::ResetDbConnectionState();
    core::setProcessEnd([this] { ++ended_; });
    PromptScript prompts;
    core::QuitProgram();
    EXPECT_EQ(ended_, 1);
    EXPECT_TRUE(prompts.shown().empty());
}

// A window that, like the appointment window, only hides itself unless all windows are
// being unloaded.
class HidingWindow : public QWidget {
  public:
    // The log is held by reference, so it must outlive the window.
    explicit HidingWindow(const QString& name, QStringList& log) : log_(log) {
        setObjectName(name);
    }

  protected:
    void closeEvent(QCloseEvent* event) override {
        // Writes "closes" or "hides" according to gUnloadingAll. It rejects the close event when
        // not unloading all, so only CloseAllFormsAndDB's pass can really close it.
        log_.append(objectName() + (ui::gUnloadingAll ? " closes" : " hides"));
        if (!ui::gUnloadingAll) {
            event->ignore();
            hide();
        }
    }

  private:
    QStringList& log_;
};

TEST_F(ProgramEndTest, CloseAllClosesTheMainWindowsInOrderAndTheDatabase) {
    QStringList log;
    // A QPointer turns null when its widget is deleted, which lets the test below see that
    // CloseAllFormsAndDB destroyed the three windows.
    QPointer<QWidget> persons = new HidingWindow(QStringLiteral("frmAdressen"), log);
    QPointer<QWidget> appointment = new HidingWindow(QStringLiteral("frmTerminsuche"), log);
    QPointer<QWidget> calendar = new HidingWindow(QStringLiteral("frmTerminliste"), log);
    QWidget other;
    // frmColorConfig is not one of the main windows, so it stays registered and alive.
    other.setObjectName(QStringLiteral("frmColorConfig"));
    for (QWidget* w : {persons.data(), appointment.data(), calendar.data(), &other})
        ui::registerForm(w);

    core::CloseAllFormsAndDB();
    // Here the windows close in the reverse of their registration: calendar, appointment window,
    // then persons.
    EXPECT_EQ(
        log, QStringList({"frmTerminliste closes", "frmTerminsuche closes", "frmAdressen closes"}));
    EXPECT_TRUE(persons.isNull() && appointment.isNull() && calendar.isNull());
    // gUnloadingAll is reset afterwards. gDBAssigned stays true here, unlike after QuitProgram.
    EXPECT_FALSE(ui::gUnloadingAll);
    EXPECT_FALSE(core::gDB.isOpen());
    EXPECT_FALSE(core::gDBIsOpen);
    EXPECT_TRUE(core::gDBAssigned);
    EXPECT_EQ(ui::registeredForms(), QList<QWidget*>({&other}));
    // A closed connection is not opened again behind the maintenance's back.
    EXPECT_FALSE(core::gDB_Open_Temp());
}

TEST_F(ProgramEndTest, TheStartViewIsShownByTheInstalledFunction) {
    core::ShowStartView();  // nothing installed: nothing happens
    int shown = 0;
    // Once a function is installed, each call of ShowStartView runs it.
    core::setStartViewShower([&] { ++shown; });
    core::ShowStartView();
    EXPECT_EQ(shown, 1);
}

}  // namespace

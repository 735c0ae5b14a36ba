// The data-care tab of the settings window driven through its controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "core/workstation_name.h"
#include "settings/settings_window_fixture.h"
#include "support/prompt_script.h"

namespace {

class DataCareWindowTest : public FrmVorgabenTest {
  protected:
    void TearDown() override {
        core::gStationName.clear();
        FrmVorgabenTest::TearDown();
    }
    settings::FrmVorgaben& open() {
        openDatabase();
        core::gStationName = QStringLiteral("HERE");
        for (const char* name : {"HERE", "OTHER", "GONE"})
            core::gDB.execute(
                "INSERT INTO Stations (MachineName, LoginDate) VALUES (?, ?)",
                {QString(name),
                 QString(name) == "GONE" ? vb::Variant::null() : vb::Variant::fromDate(45000.5)});
        settings::ShowSettingsWindow();
        return settings::frmVorgaben();
    }
};

TEST_F(DataCareWindowTest, TheMonitorReadsTheLoggedInWorkstationsOnEveryTick) {
    settings::FrmVorgaben& w = open();
    w.chkCheckForOnlineComputer->click();
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.lbOnlineComputers->text(), "1. try : still online :[this workstation], OTHER, ");
    core::gDB.execute("UPDATE Stations SET LoginDate = Null WHERE MachineName = 'OTHER'");
    w.Timer1_Timer();
    EXPECT_EQ(w.lbOnlineComputers->text(), "2. try : still online :[this workstation], ");
    w.chkCheckForOnlineComputer->click();
    EXPECT_FALSE(w.Timer1->isActive());
    w.chkCheckForOnlineComputer->click();  // the counter goes on
    EXPECT_TRUE(w.lbOnlineComputers->text().startsWith("3. "));
}

TEST_F(DataCareWindowTest, CompactingIsRefusedWhileAnotherWorkstationIsLoggedIn) {
    settings::FrmVorgaben& w = open();
    w.chkCheckForOnlineComputer->click();
    const QString before = w.lbLastDefragDate->text();
    PromptScript prompts;
    prompts.expectMessage("Do you want to defragment the database", ui::vbOK);
    prompts.expectMessage("while other workstations are logged in: OTHER");
    w.btnDefragMDB->click();
    EXPECT_FALSE(w.chkCheckForOnlineComputer->isChecked());  // switched off first
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.lbLastDefragDate->text(), before);
}

}  // namespace

// The administrator password as setting-up.md tells the administrator: the workstation on
// which it was saved asks for it at its next configuration window, in the same run; a right
// entry opens every configuration window until the program ends, so a workstation on which the
// old password was typed in this run does not ask for the new one.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/admin_lock.h"
#include "core/program_preferences.h"
#include "running_program.h"
#include "settings/frm_vorgaben.h"
#include "support/prompt_script.h"

namespace {

class AdminPassword : public RunningProgram {
  protected:
    // Opens Program preferences from the menu; true where it shows.
    bool openPreferences() {
        calendarWindow().menuPreferences->trigger();
        QApplication::processEvents();
        return settings::frmVorgabenLoaded() && settings::frmVorgaben().isVisible();
    }
    // Types the password into its field of the open Program preferences and saves.
    void savePassword(const QString& password) {
        settings::FrmVorgaben& preferences = settings::frmVorgaben();
        preferences.tbPassword->setFocus();
        preferences.tbPassword->selectAll();
        QTest::keyClick(preferences.tbPassword, Qt::Key_Delete);
        QTest::keyClicks(preferences.tbPassword, password);
        QTest::mouseClick(preferences.btnSave, Qt::LeftButton);
        QApplication::processEvents();
    }
};

TEST_F(AdminPassword, APasswordSavedIsAskedForAtTheNextConfigurationWindowOfTheSameRun) {
    start();
    {
        PromptScript prompts;  // no password is set: nothing asks
        ASSERT_TRUE(openPreferences());
        savePassword(QStringLiteral("Berg2026"));
    }
    ASSERT_FALSE(core::gAdminPW.isEmpty());
    {
        PromptScript prompts;
        prompts.expectPassword("", QStringLiteral("Berg2026"));
        EXPECT_TRUE(openPreferences());
        EXPECT_EQ(prompts.shown().size(), 1u);
        settings::frmVorgaben().close();
    }
    PromptScript prompts;  // once a run: the next one opens without asking
    EXPECT_TRUE(openPreferences());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(AdminPassword, AWorkstationThatWasGivenTheOldPasswordIsNotAskedForTheNewOneInThisRun) {
    start();
    {
        PromptScript prompts;
        ASSERT_TRUE(openPreferences());
        savePassword(QStringLiteral("Alt2025"));
    }
    {
        PromptScript prompts;
        prompts.expectPassword("", QStringLiteral("Alt2025"));
        ASSERT_TRUE(openPreferences());
        savePassword(QStringLiteral("Berg2026"));
    }
    EXPECT_TRUE(core::AdminPasswordMatches(QStringLiteral("Berg2026"), core::gAdminPW));
    PromptScript prompts;
    EXPECT_TRUE(openPreferences());
    EXPECT_TRUE(prompts.shown().empty());
}

}  // namespace

#include "core/backup_reminder.h"

#include <gtest/gtest.h>

#include "core/preferences.h"
#include "platform/vb/date_functions.h"
#include "program_database.h"
#include "support/prompt_script.h"

namespace {

// Today is 10 March 2025; the workstation is "PC1".
class BackupReminderTest : public ProgramDatabaseTest {
  protected:
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        core::gStationName = QStringLiteral("PC1");
        core::setBackupWindowOpener([this] { ++opened_; });
    }
    void TearDown() override {
        core::setBackupWindowOpener(nullptr);
        ProgramDatabaseTest::TearDown();
    }
    static vb::OleDate daysAgo(int days) { return vb::Date() - days; }
    void lastBackup(vb::OleDate when) {
        core::SavePreference(QStringLiteral("LastBackupSavedDate"), vb::Variant::fromDate(when), 8);
    }
    vb::OleDate reminderDate() {
        return core::GetPreference(QStringLiteral("LastBackupReminderDate"), 8,
                                   vb::Variant::fromDate(0))
            .toDouble();
    }
    int opened_ = 0;
};

TEST_F(BackupReminderTest, TheQuestionDependsOnModeAndAgeOfTheLastBackup) {
    struct Case {
        int mode;
        int age;        // -1: no backup recorded
        int namedDays;  // 0: no question
    };
    const Case cases[] = {
        {1, 1, 2},    {1, 0, 0},    {2, 5, 0},  {2, 6, 7},
        {1, -1, 100}, {2, -1, 100}, {0, -1, 0}, {3, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 age %2").arg(c.mode).arg(c.age).toStdString());
        core::gDB.execute(QStringLiteral("DELETE FROM tbl_preferences2"));
        core::gBackupReminder = c.mode;
        // The time of day of the backup does not count.
        if (c.age >= 0)
            lastBackup(daysAgo(c.age) + 0.9);
        PromptScript prompts;
        if (c.namedDays > 0)
            prompts.expectMessage(PromptScript::exactly(
                QStringLiteral("The last backup of the database was created %1 days ago.\n\nDo "
                               "you want to backup now?")
                    .arg(c.namedDays)));
        core::CheckBackupReminder();
        if (c.namedDays > 0) {
            EXPECT_EQ(prompts.shown().at(0).title, "Backup reminder");
            EXPECT_EQ(prompts.shown().at(0).icon, ui::vbQuestion);
            EXPECT_EQ(prompts.shown().at(0).buttons, ui::vbOKCancel);
            EXPECT_EQ(reminderDate(), vb::Date());
        } else {
            EXPECT_TRUE(prompts.shown().empty());
        }
    }
}

TEST_F(BackupReminderTest, OkOpensTheDataCareTabAndTheQuestionComesOnceADay) {
    core::gBackupReminder = 1;
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to backup now?", ui::vbCancel);
        core::CheckBackupReminder();
    }
    EXPECT_EQ(opened_, 0);
    {
        PromptScript prompts;  // the same day, after Cancel: no question
        core::CheckBackupReminder();
    }
    core::SavePreference(QStringLiteral("LastBackupReminderDate"),
                         vb::Variant::fromDate(daysAgo(1)), 8);
    PromptScript prompts;
    prompts.expectMessage("Do you want to backup now?", ui::vbOK);
    core::CheckBackupReminder();
    EXPECT_EQ(opened_, 1);
}

TEST_F(BackupReminderTest, OnlyTheWorkstationOfTheLastBackupIsAsked) {
    core::gBackupReminder = 1;
    lastBackup(daysAgo(3));
    core::gLastBackupStation = QStringLiteral("pc1");  // compared with case
    {
        PromptScript prompts;
        core::CheckBackupReminder();
    }
    core::gLastBackupStation = QStringLiteral("PC1");
    PromptScript prompts;
    prompts.expectMessage("created 4 days ago");
    core::CheckBackupReminder();
}

}  // namespace

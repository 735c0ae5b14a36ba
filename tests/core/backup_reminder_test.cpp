#include "core/backup_reminder.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <optional>

#include "core/preferences.h"
#include "core/unreachable_database.h"
#include "platform/vb/date_functions.h"
#include "program_database.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"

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

// The last backup was yesterday and the reminder asks only after more than five days. A date
// that can't be read (the share down at the reminder's reads, or one read failing once) is
// unknown: no "100 days" reminder, nothing stored, and the failure reaches the start.
TEST_F(BackupReminderTest, ADateThatCannotBeReadGivesNoReminder) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    core::gBackupReminder = 2;
    lastBackup(daysAgo(1));
    core::SavePreference(QStringLiteral("LastBackupReminderDate"),
                         vb::Variant::fromDate(daysAgo(1)), 8);
    core::gDB.close();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // The program's connection to the share is closed before the share goes.
    const auto closeFirst = qScopeGuard([] { core::ResetDbConnectionState(); });
    ASSERT_TRUE(QFile::copy(path_, share.backingPath(QStringLiteral("vesk.mdb"))));
    core::gDBPath = share.path(QStringLiteral("vesk.mdb"));
    ASSERT_TRUE(core::gDB_Open(core::gDBPath, true));

    // Runs the check with the share down, or failing the read of the rule given once; false
    // when the read of the rule did not come.
    const auto expectNoReminder = [&](std::optional<int> rule) {
        PromptScript none;
        bool raised = false;
        try {
            core::CheckBackupReminder();
        } catch (const db::DbError& error) {
            raised = true;
            EXPECT_TRUE(core::CannotReachDatabase(error)) << error.text().toStdString();
        }
        const bool failed = !rule || share.callsFailed(*rule) > 0;
        EXPECT_EQ(raised, failed);
        share.fail(SimulatedShare::Fail::Off);
        share.clearCallRules();
        EXPECT_EQ(opened_, 0);
        EXPECT_EQ(reminderDate(), daysAgo(1));
        return failed;
    };
    {
        SCOPED_TRACE("the share down");
        share.fail(SimulatedShare::Fail::Eio);
        expectNoReminder(std::nullopt);
    }
    int failedReads = 0;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "read " << nth << " failing once");
        if (!expectNoReminder(
                share.failCall(SimulatedShare::Call::Read, QStringLiteral("vesk.mdb"), nth)))
            break;
        ++failedReads;
    }
    EXPECT_GE(failedReads, 2);  // the reminder's date and the backup's
}

}  // namespace

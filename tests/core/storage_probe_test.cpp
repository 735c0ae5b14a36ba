/*
 * Checks the storage test that writes a probe file into the database folder. It covers the probe's
 * name, a warning when the workstation clock and the probe's timestamp differ by more than twelve
 * hours, and an error when the folder can't be written. The connection state, the station name and
 * the warned flag are globals, so SetUp and TearDown reset them around every test. The clock is
 * replaced through vb::setClock and restored by vb::resetClock.
 */
#include "core/data_storage_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/db_connection.h"
#include "core/workstation_name.h"
#include "platform/os/system_info.h"
#include "platform/vb/clock.h"
#include "support/prompt_script.h"

namespace {

class DataStorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::ResetDbConnectionState();
        // The probe path is built by appending a file name to this folder, so the folder needs its
        // trailing separator.
        core::gDBFolder = folder_.path() + QLatin1Char('/');
        core::gStationName = QStringLiteral("Empfang");
        // The flag latches after the first date warning, so each test clears it to be able to see
        // a warning again.
        core::gStorageDateWarned = false;
    }
    void TearDown() override {
        vb::resetClock();
        core::gStationName.clear();
        core::gStorageDateWarned = false;
        core::ResetDbConnectionState();
    }
    // The workstation's clock stands `hours` after the time the probe file is written.
    void clockAhead(double hours) {
        const QString probe = core::StorageProbePath();
        // The probe's modification time is read each time the clock is asked, so the clock follows
        // the file that TestDataStorage has just written. For example, with hours = 13 and the
        // probe written at 09:00, the clock reads 22:00.
        vb::setClock([probe, hours] {
            return QFileInfo(probe).lastModified().addMSecs(qint64(hours * 3600 * 1000));
        });
    }

    QTemporaryDir folder_;
};

TEST_F(DataStorageTest, ProbeIsNamedAfterTheWorkstationOrElseTheUserAndComputer) {
    EXPECT_EQ(core::StorageProbePath(), folder_.path() + "/Empfang.tmp");
    core::gStationName.clear();
    EXPECT_EQ(core::StorageProbePath(),
              folder_.path() + "/" + os::userName() + core::GetMachineName() + ".tmp");
    // The expected path shows that backslashes in the folder come back as forward slashes.
    core::gDBFolder = "C:\\Praxis\\";
    EXPECT_EQ(core::StorageProbePath(),
              "C:/Praxis/" + os::userName() + core::GetMachineName() + ".tmp");
}

TEST_F(DataStorageTest, AClockMoreThanHalfADayOffIsShownOncePerRun) {
    struct Case {
        double hours;
        bool warned;
    };
    // A difference of exactly 12 hours, either way, gives no warning, while 13 hours does: only a
    // gap of more than twelve hours counts.
    const Case cases[] = {{11, false}, {12, false}, {-12, false}, {13, true}, {-13, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        core::gStorageDateWarned = false;
        clockAhead(c.hours);
        PromptScript prompts;
        if (c.warned)
            prompts.expectMessage("CAUTION : The date of your data storage");
        core::TestDataStorage();
        EXPECT_EQ(core::gStorageDateWarned, c.warned);
        // Whatever the outcome, the probe is removed again.
        EXPECT_FALSE(QFileInfo::exists(core::StorageProbePath()));
        if (c.warned) {
            const ui::PromptRequest& shown = prompts.shown().at(0);
            EXPECT_EQ(shown.icon, ui::vbExclamation);
            EXPECT_TRUE(shown.text.contains(core::gDBFolder));
            EXPECT_TRUE(shown.text.contains("data storage :\t"));
            EXPECT_TRUE(shown.text.contains("your system date:\t"));
            // The flag is now set, so this second call must not show the warning again.
            core::TestDataStorage();  // once per run
        }
    }
}

TEST_F(DataStorageTest, AFolderThatCantBeWrittenIsShownAtEveryTest) {
    // The subfolder is never created, so the probe can't be written there.
    core::gDBFolder = folder_.filePath("missing") + "/";
    PromptScript prompts;
    prompts.expectMessage("Your network connection is probably instable");
    prompts.expectMessage("or you do not have write permisions in the above path.");
    core::TestDataStorage();
    // Unlike the date warning, this error is not latched, so the second call reports it again.
    core::TestDataStorage();
    EXPECT_EQ(prompts.shown().at(0).title, "Error while testing the data storage");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
    // No modal prompt may remain marked as open after the boxes have been answered.
    EXPECT_FALSE(ui::gModalPromptOpen);
}

}  // namespace

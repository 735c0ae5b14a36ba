// Several copies of the program under one workstation name (users of one terminal server)
// starting on one database file at once.
#include <QStringList>
#include <memory>
#include <vector>

#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "core/workstation_name.h"
#include "platform/vb/conversions.h"
#include "program_start_fixture.h"
#include "support/file_barrier.h"
#include "support/prompt_script.h"
#include "support/test_process.h"

namespace {

constexpr const char* kFolderVariable = "VESK_COPY_FOLDER";
constexpr const char* kSyncVariable = "VESK_COPY_SYNC";
constexpr const char* kIndexVariable = "VESK_COPY_INDEX";
constexpr int kCopies = 10;

// One copy: it starts when all copies are ready, and reports a start that showed its
// calendar window without any box and without ending.
TEST(WorkstationCopyProcess, StartsWhenTold) {
    const QString folder = qEnvironmentVariable(kFolderVariable);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs as one of the copies of the test below";
    const QString sync = qEnvironmentVariable(kSyncVariable);
    const QString index = qEnvironmentVariable(kIndexVariable);
    core::setTextLanguage(QStringLiteral("EN"));
    core::setProgramFilePath(folder + QStringLiteral("/vesk"));
    // Each user of the host has a socket of its own.
    app::setInstanceKey(QStringLiteral("vesk-copy-%1").arg(QCoreApplication::applicationPid()));
    app::InstallSubsystems();
    calendar::InstallStartView();
    int ends = 0;
    core::setProcessEnd([&ends] { ++ends; });
    PromptScript prompts;
    touch(sync + QStringLiteral("/ready-") + index);
    waitFor(sync + QStringLiteral("/go"));
    app::Main();
    EXPECT_TRUE(prompts.shown().empty()) << prompts.messages().join("|").toStdString();
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(calendar::frmTerminlisteLoaded() && calendar::frmTerminliste().isVisible());
    if (!::testing::Test::HasFailure())
        touch(sync + QStringLiteral("/started-") + index);
    app::resetProgram();
}

// Starts the copies on the program folder and lets them go together; true when each
// showed its calendar window without a box.
void startTogether(const QString& folder) {
    QTemporaryDir sync;
    std::vector<std::unique_ptr<TestProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
        auto copy =
            std::make_unique<TestProcess>(QStringLiteral("WorkstationCopyProcess.StartsWhenTold"));
        copy->setVariable(kFolderVariable, folder);
        copy->setVariable(kSyncVariable, sync.path());
        copy->setVariable(kIndexVariable, QString::number(i));
        ASSERT_TRUE(copy->start());
        copies.push_back(std::move(copy));
    }
    for (int i = 0; i < kCopies; ++i)
        waitFor(sync.path() + QStringLiteral("/ready-%1").arg(i));
    touch(sync.path() + QStringLiteral("/go"));
    for (int i = 0; i < kCopies; ++i) {
        EXPECT_TRUE(copies[i]->passes(180000)) << i;
        EXPECT_TRUE(QFile::exists(sync.path() + QStringLiteral("/started-%1").arg(i))) << i;
    }
}

TEST_F(ProgramStartTest, TenCopiesOfOneWorkstationStartTogether) {
    createDatabase();
    writeSettings("DBname=vesk.mdb\r\n");
    const QString stationRows = QStringLiteral(
                                    "SELECT Count(*) AS n FROM Stations WHERE "
                                    "MachineName = '%1'")
                                    .arg(core::GetMachineName().replace('\'', "''"));
    // On a new database, where the workstation has no row yet; then on its one row.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        startTogether(dir_.path());
        EXPECT_EQ(vb::CLng(value(stationRows, QStringLiteral("n"))), 1);
    }
}

}  // namespace

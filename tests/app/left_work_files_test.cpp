// The start removes what work files that this user made unclaimed (on a share without locks)
// left, as their maker's computer alone can, once the run that made them has ended.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/claim/work_file_list.h"
#include "running_program.h"
#include "support/test_process.h"

namespace {

constexpr const char* kNotedVariable = "VESK_TEST_NOTED_WORK_FILES";

// An earlier run of the program on this computer: notes its work files (a work folder; a work
// file and its journal), as a run on a share without locks does, and ends without removing them.
TEST(EarlierRunProcess, NotesItsWorkFilesAndEnds) {
    const QStringList noted = qEnvironmentVariable(kNotedVariable).split(';', Qt::SkipEmptyParts);
    if (noted.isEmpty())
        GTEST_SKIP() << "runs as an earlier run of the program";
    for (const QString& paths : noted)
        ASSERT_FALSE(claim::noteWorkFiles(paths.split(',')).isEmpty());
}

class LeftWorkFilesAtTheStart : public RunningProgram {
  protected:
    void SetUp() override {
        RunningProgram::SetUp();
        previousData_ = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data_.path()));
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", previousData_);
        RunningProgram::TearDown();
    }

    QTemporaryDir data_;
    QTemporaryDir share_;
    QByteArray previousData_;
};

TEST_F(LeftWorkFilesAtTheStart, AreRemovedWithWhatTheyHoldWhereTheRunThatMadeThemEnded) {
    const QString folder = share_.filePath(QStringLiteral(".vesk-export-00000000000000aa"));
    const QString file = share_.filePath(QStringLiteral("backup.mdb.1x2y.vesk-part"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + QStringLiteral("/file.xlsx")).open(QIODevice::WriteOnly);
    QFile(file).open(QIODevice::WriteOnly);
    QFile(file + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
    TestProcess earlier(QStringLiteral("EarlierRunProcess.NotesItsWorkFilesAndEnds"));
    earlier.setVariable(kNotedVariable,
                        folder + ';' + file + ',' + file + QStringLiteral("-journal"));
    ASSERT_TRUE(earlier.start());
    ASSERT_TRUE(earlier.passes());
    // A run that goes on (this one, beside the start) noted its own.
    const QString live = share_.filePath(QStringLiteral(".vesk-attach-00000000000000cc"));
    ASSERT_TRUE(QDir().mkpath(live));
    ASSERT_FALSE(claim::noteWorkFiles({live}).isEmpty());
    const QString others = share_.filePath(QStringLiteral(".vesk-export-00000000000000bb"));
    ASSERT_TRUE(QDir().mkpath(others));

    start();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    EXPECT_TRUE(QFileInfo::exists(live));
    // What this user did not note is none of its own.
    EXPECT_TRUE(QFileInfo::exists(others));
}

}  // namespace

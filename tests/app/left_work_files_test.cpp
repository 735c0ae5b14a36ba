// The start removes what work files that this user made unclaimed (on a share without locks)
// left, as their maker alone can.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/claim/work_file_list.h"
#include "running_program.h"

namespace {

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

TEST_F(LeftWorkFilesAtTheStart, AreRemovedWithWhatTheyHold) {
    const QString folder = share_.filePath(QStringLiteral(".vesk-export-00000000000000aa"));
    const QString file = share_.filePath(QStringLiteral("backup.mdb.1x2y.vesk-part"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile(folder + QStringLiteral("/file.xlsx")).open(QIODevice::WriteOnly);
    QFile(file).open(QIODevice::WriteOnly);
    QFile(file + QStringLiteral("-journal")).open(QIODevice::WriteOnly);
    ASSERT_FALSE(claim::noteWorkFiles({folder}).isEmpty());
    ASSERT_FALSE(claim::noteWorkFiles({file, file + QStringLiteral("-journal")}).isEmpty());
    const QString others = share_.filePath(QStringLiteral(".vesk-export-00000000000000bb"));
    ASSERT_TRUE(QDir().mkpath(others));

    start();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    // What this user did not note is none of its own.
    EXPECT_TRUE(QFileInfo::exists(others));
}

}  // namespace

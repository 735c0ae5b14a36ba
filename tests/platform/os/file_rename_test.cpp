#include "platform/os/file_rename.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/os/work_files.h"
#include "support/simulated_share.h"

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(RenameWithoutReplacing, TakesAFreeNameAndNeverATakenOne) {
    QTemporaryDir dir;
    QString from = dir.filePath(QStringLiteral("new.tmp"));
    const QString taken = dir.filePath(QStringLiteral("taken.pdf"));
    const QString free = dir.filePath(QStringLiteral("free.pdf"));
    write(from, "new");
    write(taken, "old");

    EXPECT_EQ(os::renameWithoutReplacing(from, taken), os::RenameResult::Exists);
    EXPECT_EQ(read(taken), "old");
    EXPECT_EQ(read(from), "new");

    EXPECT_EQ(os::renameWithoutReplacing(from, free), os::RenameResult::Done);
    EXPECT_EQ(read(free), "new");
    EXPECT_FALSE(QFile::exists(from));

    os::FileFailure why;
    EXPECT_EQ(os::renameWithoutReplacing(from, dir.filePath(QStringLiteral("other.pdf")), &why),
              os::RenameResult::Failed);
    EXPECT_FALSE(why.reason.isEmpty());
}

// On a share whose client makes up file numbers, a file of the same bytes that another
// workstation put under the name is no sign that this one took it: the name is taken.
TEST(RenameWithoutReplacing, ANameThatAnotherFileOfTheSameBytesHasIsTakenOnAShare) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString taken = share.path(QStringLiteral("List.xlsx"));
    write(taken, "same");
    for (const bool exclusiveRename : {true, false}) {
        SCOPED_TRACE(exclusiveRename ? "the exclusive rename" : "a hard link");
        share.offerExclusiveRename(exclusiveRename);
        share.offerHardLinks(!exclusiveRename);
        os::WorkFile work;
        ASSERT_TRUE(work.make(share.path(QString()), QStringLiteral("export"),
                              QStringLiteral(".xlsx"), nullptr));
        write(work.path(), "same");
        EXPECT_EQ(os::renameWithoutReplacing(work.path(), taken), os::RenameResult::Exists);
        EXPECT_EQ(read(work.path()), "same");
        EXPECT_EQ(QFileInfo(taken).size(), 4);
    }
}

}  // namespace

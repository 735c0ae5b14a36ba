#include "platform/os/file_rename.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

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

}  // namespace

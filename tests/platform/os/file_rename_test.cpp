#include "platform/os/file_rename.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <string>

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

// A folder (an entry of a moved installation) takes a name only where nothing has it: never
// over an empty folder, which a plain rename would replace, nor over a file; whether a rename
// whose answer was lost happened is told by the folder's file numbers. On a share with and
// without the exclusive rename.
TEST(RenameFolderWithoutReplacing, TakesAFreeNameAndNeverATakenOne) {
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    const QString from = share.path(QStringLiteral("work/help"));
    const QString to = share.path(QStringLiteral("help"));
    struct Case {
        const char* what;
        std::function<void()> before;  // what the share holds or does
        os::RenameResult result;
        QStringList left;  // what the share then holds
    };
    const Case cases[] = {
        {"a free name", [] {}, os::RenameResult::Done, {"help", "help/page.htm", "work"}},
        {"an empty folder of that name",
         [&] { QDir().mkpath(to); },
         os::RenameResult::Exists,
         {"help", "work", "work/help", "work/help/page.htm"}},
        {"a file of that name",
         [&] { write(to, "mine"); },
         os::RenameResult::Exists,
         {"help", "work", "work/help", "work/help/page.htm"}},
        {"a rename whose answer was lost",
         [&] {
             share.failCall(SimulatedShare::Call::Rename, QStringLiteral("help"), 1, 1,
                            SimulatedShare::Then::ShareStaysUp,
                            SimulatedShare::Outcome::CarriedOutAnswerLost);
         },
         os::RenameResult::Done,
         {"help", "help/page.htm", "work"}},
        {"a rename refused",
         [&] { share.failCall(SimulatedShare::Call::Rename, "help", 1); },
         os::RenameResult::Failed,
         {"work", "work/help", "work/help/page.htm"}},
    };
    for (const bool exclusiveRename : {true, false}) {
        share.offerExclusiveRename(exclusiveRename);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) +
                         (exclusiveRename ? ", the exclusive rename" : ", over a reservation"));
            ASSERT_TRUE(QDir().mkpath(from));
            write(from + QStringLiteral("/page.htm"), "page");
            c.before();
            EXPECT_EQ(os::renameFolderWithoutReplacing(from, to), c.result);
            share.clearCallRules();
            QStringList entries;
            QDirIterator it(share.path(QString()), QDir::AllEntries | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                entries << QDir(share.path(QString())).relativeFilePath(it.next());
            entries.sort();
            EXPECT_EQ(entries, c.left);
            QDir(share.path(QStringLiteral("work"))).removeRecursively();
            QDir(to).removeRecursively();
            QFile::remove(to);
        }
    }
}

}  // namespace

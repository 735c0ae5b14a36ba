/*
 * Tests that os::startProgram reports why a file cannot be started and hands each argument to the
 * program unchanged. The first test checks the failure number for a missing path, a plain file
 * without execute rights and a folder. The second writes a shell script that records its
 * arguments, then waits for the file it writes.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

TEST(StartProgram, ReportsMissingAndNotExecutableFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    QFile file(plain);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    os::StartFailure failure;
    EXPECT_FALSE(os::startProgram(dir.filePath(QStringLiteral("missing")), {}, &failure));
    EXPECT_EQ(failure.number, os::kErrFileNotFound);
    EXPECT_FALSE(os::startProgram(plain, {}, &failure));
    EXPECT_EQ(failure.number, os::kErrPermissionDenied);
    // A folder is reported as not found, not as lacking permission.
    EXPECT_FALSE(os::startProgram(dir.path(), {}, &failure));
    EXPECT_EQ(failure.number, os::kErrFileNotFound);
}

// The arguments reach the program one by one, untouched by any shell.
TEST(StartProgram, PassesEachArgumentAsItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString script = dir.filePath(QStringLiteral("companion"));
    const QString out = dir.filePath(QStringLiteral("args.txt"));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes to a .tmp file and renames it, so the result file appears only once it is
    // whole and the wait below never reads half of it.
    file.write(
        QStringLiteral(
            "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > '%1.tmp' && mv '%1.tmp' '%1'\n")
            .arg(out)
            .toUtf8());
    file.close();
    file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);

    // The test polls for the output afterwards, so nothing here relies on the program having ended
    // when startProgram returns.
    ASSERT_TRUE(
        os::startProgram(script, {QStringLiteral("/patid=12"), QStringLiteral("a b; touch pwned"),
                                  QStringLiteral("$HOME")}));
    QFile result(out);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.exists(); }, 10000));
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(result.readAll()),
              QStringLiteral("[/patid=12]\n[a b; touch pwned]\n[$HOME]\n"));
    // Had a shell parsed the second argument, it would have run touch; no file of that name may
    // appear in the folder.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

}  // namespace

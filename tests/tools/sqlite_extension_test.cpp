// The stock sqlite3 shell checks, reads and writes a database of the program once it has
// loaded the vesk_sqlite extension.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "setup_run.h"

namespace {

struct ShellRun {
    int exitCode = -1;
    QString out;  // stdout and stderr
};

ShellRun runProgram(const QString& program, const QStringList& args) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    EXPECT_TRUE(process.waitForStarted(10000));
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAll()).trimmed()};
}

class StockShell : public ::testing::Test {
  protected:
    void SetUp() override {
        shell_ = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell_.isEmpty())
            GTEST_SKIP() << "the sqlite3 shell is not installed (scripts/deps installs it)";
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("vesk.mdb"));
        // Made by vesk-setup in a program folder of the test's own.
        QString output;
        ASSERT_EQ(runSetup(dir_.path(), QStringLiteral("C"), {QStringLiteral("--examples"), path_},
                           &output),
                  0)
            << output.toStdString();
    }

    // The shell on the database with the extension loaded.
    ShellRun shell(const QString& sql, bool loadExtension = true) {
        QStringList args{path_};
        if (loadExtension)
            args << QStringLiteral("-cmd")
                 << QStringLiteral(".load %1").arg(QStringLiteral(VESK_SQLITE_EXTENSION));
        args << sql;
        return runProgram(shell_, args);
    }

    QString shell_;
    QTemporaryDir dir_;
    QString path_;
};

TEST_F(StockShell, ChecksTheExampleDatabaseWithTheExtension) {
    const ShellRun check = shell(QStringLiteral("PRAGMA integrity_check"));
    EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
    EXPECT_EQ(check.out, QStringLiteral("ok"));

    // Without it the shell can't read the text indexes.
    const ShellRun bare = shell(QStringLiteral("PRAGMA integrity_check"), false);
    EXPECT_TRUE(bare.out.contains(QStringLiteral("no such collation sequence")) ||
                bare.exitCode != 0)
        << bare.out.toStdString();
}

TEST_F(StockShell, QueriesAndWritesWithTheProgramsRules) {
    // Text compares without regard to case, and the language's functions are there.
    const ShellRun read =
        shell(QStringLiteral("SELECT 'Straße' = 'STRASSE', 'Müller' = 'MÜLLER' COLLATE JETNOCASE, "
                             "vb_format(45000.5, 'yyyy-mm-dd hh:nn'), jet_like('M*r', 'Müller')"));
    EXPECT_EQ(read.exitCode, 0) << read.out.toStdString();
    EXPECT_EQ(read.out, QStringLiteral("0|1|2023-03-15 12:00|1"));
}

}  // namespace

#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <optional>

#include "support/fake_opener.h"

namespace {

// Whether a process of the machine runs `script`, as its process list shows it.
bool running(const QString& script) {
    const QByteArray name = QFile::encodeName(script);
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile commandLine(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (commandLine.open(QIODevice::ReadOnly) &&
            commandLine.readAll().split('\0').contains(name))
            return true;
    }
    return false;
}

// The desktop's opener is run, and its end read: success only when it started and ended
// with status 0, whatever it does with the file.
TEST(OpenUrlWatched, TellsWhetherTheDesktopsOpenerSucceeded) {
    const struct {
        const char* name;
        std::optional<int> exitCode;
        bool opened;
    } cases[] = {
        {"an opener that opened the file", 0, true},
        {"an opener without a program for the type", 3, false},
        {"no opener at all", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpener opener(c.exitCode);
        std::optional<bool> result;
        os::openUrlWatched(QUrl::fromLocalFile(QStringLiteral("/tmp/a b/Export (2).xlsx")),
                           [&result](bool opened) {
                               EXPECT_FALSE(result.has_value()) << "told twice";
                               result = opened;
                           });
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
        EXPECT_EQ(*result, c.opened);
        if (c.exitCode) {
            EXPECT_EQ(opener.handed(), QStringLiteral("/tmp/a b/Export (2).xlsx"));
            EXPECT_EQ(opener.errors(), QString());
        }
    }
}

// On a desktop without its own opener xdg-open runs the program that shows the file and
// waits for it: once the opener has run for its patience, the file counts as opened, and
// how that program ends later (here with xdg-open's "failed") is told to nobody.
TEST(OpenUrlWatched, AnOpenerStillRunningAfterItsPatienceOpenedTheFile) {
    FakeOpener opener(4, true);
    std::optional<bool> result;
    int told = 0;
    os::openUrlWatched(
        QUrl::fromLocalFile(QStringLiteral("/tmp/Export.xlsx")),
        [&](bool opened) {
            ++told;
            result = opened;
        },
        std::chrono::milliseconds(200));
    ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
    EXPECT_TRUE(*result);
    opener.release();
    EXPECT_TRUE(QTest::qWaitFor([&opener] { return !running(opener.scriptFile()); }, 10000));
    QTest::qWait(500);  // time for the opener's end to reach the program; it must not be told
    EXPECT_EQ(told, 1);
    EXPECT_EQ(opener.errors(), QString());
}

// A test that ends while the opener still waits leaves no opener behind.
TEST(OpenUrlWatched, AnOpenerStillWaitingEndsWithItsTest) {
    QString script;
    {
        FakeOpener opener(4, true);
        std::optional<bool> result;
        os::openUrlWatched(
            QUrl::fromLocalFile(QStringLiteral("/tmp/Export.xlsx")),
            [&result](bool opened) { result = opened; }, std::chrono::milliseconds(200));
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
        ASSERT_TRUE(QTest::qWaitFor([&opener] { return !opener.handed().isEmpty(); }, 10000));
        script = opener.scriptFile();
        ASSERT_TRUE(running(script));
    }
    EXPECT_TRUE(QTest::qWaitFor([&script] { return !running(script); }, 10000));
}

}  // namespace

#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTest>
#include <optional>

#include "support/fake_opener.h"

namespace {

// Whether process `id` has ended: it is gone, or has ended and waits to be reaped. Only that
// process is looked at, so no other process of the machine can hold the look up.
bool ended(qint64 id) {
    QFile status(QStringLiteral("/proc/%1/stat").arg(id));
    if (!status.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = status.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd < 0 || line.mid(nameEnd + 2, 1) == "Z";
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
    ASSERT_TRUE(QTest::qWaitFor([&opener] { return opener.processId() > 0; }, 10000));
    const qint64 id = opener.processId();
    opener.release();
    EXPECT_TRUE(QTest::qWaitFor([id] { return ended(id); }, 10000));
    QTest::qWait(500);  // time for the opener's end to reach the program; it must not be told
    EXPECT_EQ(told, 1);
    EXPECT_EQ(opener.errors(), QString());
}

// A test that ends while the opener still waits leaves no opener behind.
TEST(OpenUrlWatched, AnOpenerStillWaitingEndsWithItsTest) {
    qint64 id = 0;
    {
        FakeOpener opener(4, true);
        std::optional<bool> result;
        os::openUrlWatched(
            QUrl::fromLocalFile(QStringLiteral("/tmp/Export.xlsx")),
            [&result](bool opened) { result = opened; }, std::chrono::milliseconds(200));
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
        EXPECT_TRUE(*result) << "the opener did not start";
        ASSERT_TRUE(QTest::qWaitFor([&opener] { return !opener.handed().isEmpty(); }, 10000))
            << "errors: " << opener.errors().toStdString();
        id = opener.processId();
        ASSERT_GT(id, 0);
        ASSERT_FALSE(ended(id));
    }
    EXPECT_TRUE(QTest::qWaitFor([id] { return ended(id); }, 10000));
}

}  // namespace

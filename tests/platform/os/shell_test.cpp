#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QTest>
#include <optional>

#include "support/fake_opener.h"

namespace {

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
    QTest::qWait(500);  // time for the opener to end; its end must not be told
    EXPECT_EQ(told, 1);
}

}  // namespace

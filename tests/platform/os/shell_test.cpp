#include "platform/os/shell.h"

#include <gtest/gtest.h>

#include <QTest>
#include <memory>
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
            EXPECT_EQ(opener.errors(), QString());
        }
    }
}

// On a desktop without its own opener xdg-open runs the program that shows the file and
// waits for it, or tries one program after another and fails seconds later: the opener is
// watched to its end, however late, and how it ended is told then, once.
TEST(OpenUrlWatched, AnOpenerIsWatchedToItsEnd) {
    const struct {
        const char* name;
        int exitCode;
        bool opened;
    } cases[] = {
        {"an opener that fails late", 3, false},
        {"an opener that succeeds late", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeOpener opener(c.exitCode, true);
        std::optional<bool> result;
        int told = 0;
        os::openUrlWatched(QUrl::fromLocalFile(QStringLiteral("/tmp/Export.xlsx")),
                           [&](bool opened) {
                               ++told;
                               result = opened;
                           });
        ASSERT_TRUE(QTest::qWaitFor([&opener] { return !opener.handed().isEmpty(); }, 10000))
            << "errors: " << opener.errors().toStdString();
        const qint64 id = opener.processId();
        QCoreApplication::processEvents();
        ASSERT_FALSE(processEnded(id));
        EXPECT_FALSE(result.has_value()) << "told while the opener still runs";
        opener.release();
        ASSERT_TRUE(QTest::qWaitFor([&result] { return result.has_value(); }, 10000));
        EXPECT_EQ(*result, c.opened);
        EXPECT_EQ(told, 1);
        EXPECT_EQ(opener.errors(), QString());
    }
}

// A test that ends while the opener still waits leaves no opener behind, and the caller is
// told that it ended.
TEST(OpenUrlWatched, AnOpenerStillWaitingEndsWithItsTest) {
    qint64 id = 0;
    auto told = std::make_shared<bool>(false);
    {
        FakeOpener opener(4, true);
        os::openUrlWatched(QUrl::fromLocalFile(QStringLiteral("/tmp/Export.xlsx")),
                           [told](bool) { *told = true; });
        ASSERT_TRUE(QTest::qWaitFor([&opener] { return !opener.handed().isEmpty(); }, 10000))
            << "errors: " << opener.errors().toStdString();
        id = opener.processId();
        ASSERT_GT(id, 0);
        ASSERT_FALSE(processEnded(id));
    }
    EXPECT_TRUE(QTest::qWaitFor([id, told] { return processEnded(id) && *told; }, 10000));
    // The watch of the opener goes once its end is told.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

/*
 * Checks the support for tests that span two processes: TestProcess, which runs one test of this
 * same program by name as a second process, and the file barriers. LaunchedProcess.PlaysItsRole is
 * the test the second process runs; the parent passes it a role and a barrier path through
 * environment variables set with setVariable, and in an ordinary run it skips. The launcher tests
 * start one second process per role and use EXPECT_NONFATAL_FAILURE to check the text of the
 * parent's failure, and FileBarrier checks that a missed barrier names its wait and its path.
 */
#include "support/test_process.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <csignal>
#include <limits>

#include "support/file_barrier.h"

namespace {

// Set by the parent for the second process only; their names are what ties the two sides together.
constexpr const char* kRoleVariable = "VESK_TEST_LAUNCHED_ROLE";
constexpr const char* kBarrierVariable = "VESK_TEST_LAUNCHED_BARRIER";

// Runs only as the second process of the tests below, and does what its role says.
TEST(LaunchedProcess, PlaysItsRole) {
    const QString role = qEnvironmentVariable(kRoleVariable);
    // An ordinary run of the suite sets no role, so the test skips instead of playing one.
    if (role.isEmpty())
        GTEST_SKIP() << "runs as the second process of SecondProcessLauncher";
    const QString barrier = qEnvironmentVariable(kBarrierVariable);
    // The role "passes" matches no branch, so the test ends passed; "misses its barrier" waits 100
    // ms for a file nobody makes, and "hangs" waits for it without a limit of its own, so the
    // parent's 500 ms wait is what ends it.
    if (role == QLatin1String("fails"))
        ADD_FAILURE() << "failed as its role says";
    else if (role == QLatin1String("skips"))
        GTEST_SKIP() << "skipped as its role says";
    else if (role == QLatin1String("crashes"))
        std::raise(SIGKILL);
    else if (role == QLatin1String("misses its barrier"))
        waitFor(barrier, 100);
    else if (role == QLatin1String("hangs"))
        waitFor(barrier);
}

TEST(SecondProcessLauncher, FailsItsParentWhereTheSecondProcessDidNotRunItsTestWhole) {
    QTemporaryDir sync;
    ASSERT_TRUE(sync.isValid());
    // No one creates this file, so every wait on it misses.
    const QString barrier = sync.filePath(QStringLiteral("never-left"));
    const struct {
        const char* test;
        const char* role;
        int wait;             // for its end, in milliseconds
        const char* failure;  // part of the parent's failure; empty: it passes
    } cases[] = {
        {"PlaysItsRole", "passes", 120000, ""},
        {"NoSuchTest", "passes", 120000, "ended with exit code 1"},
        {"PlaysItsRole", "fails", 120000, "ended with exit code 1"},
        {"PlaysItsRole", "skips", 120000, "ended with exit code 1"},
        {"PlaysItsRole", "misses its barrier", 120000, "ended with exit code 1"},
        {"PlaysItsRole", "crashes", 120000, "crashed"},
        {"PlaysItsRole", "hangs", 500, "did not end within 500 ms and was killed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.test) + ", " + c.role);
        TestProcess second(QStringLiteral("LaunchedProcess.") + QLatin1String(c.test));
        second.setVariable(kRoleVariable, QLatin1String(c.role));
        second.setVariable(kBarrierVariable, barrier);
        // Merged channels put the second process's error output into readAll() below, where the
        // barrier message is looked for.
        second.setChannelMode(QProcess::MergedChannels);
        ASSERT_TRUE(second.start());
        // An empty failure text marks the one case that must pass.
        if (*c.failure == '\0') {
            EXPECT_TRUE(second.passes(c.wait));
        } else {
            EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(second.passes(c.wait)), c.failure);
        }
        const QString output = QString::fromLocal8Bit(second.process().readAll());
        // The missed barrier must be reported by the second process itself, with the path, as "for
        // <path>, ".
        if (QLatin1String(c.role) == QLatin1String("misses its barrier")) {
            EXPECT_TRUE(output.contains(QStringLiteral("for ") + barrier + QStringLiteral(", ")))
                << output.toStdString();
        }
    }
}

// kill() succeeds on a process that is still running and fails, naming its exit code, on one that
// has already ended.
TEST(SecondProcessLauncher, KillFailsWhereTheSecondProcessHadEndedOfItself) {
    QTemporaryDir sync;
    ASSERT_TRUE(sync.isValid());
    for (const char* role : {"hangs", "passes"}) {
        SCOPED_TRACE(role);
        TestProcess second(QStringLiteral("LaunchedProcess.PlaysItsRole"));
        second.setVariable(kRoleVariable, QLatin1String(role));
        second.setVariable(kBarrierVariable, sync.filePath(QStringLiteral("never-left")));
        ASSERT_TRUE(second.start());
        if (QLatin1String(role) == QLatin1String("hangs")) {
            EXPECT_TRUE(second.kill());
        } else {
            ASSERT_TRUE(second.passes());
            EXPECT_NONFATAL_FAILURE(
                EXPECT_TRUE(second.kill()),
                "had ended before it was to be killed: it ended with exit code 0");
        }
    }
}

TEST(FileBarrier, AFileThatDoesNotComeFailsTheTestAndIsNamed) {
    QTemporaryDir sync;
    ASSERT_TRUE(sync.isValid());
    const QString path = sync.filePath(QStringLiteral("other-is-here"));
    // A 10 ms wait on an absent file fails and names both the wait and the path.
    EXPECT_NONFATAL_FAILURE(waitFor(path, 10), "waited 10 ms for " + path.toStdString());
    // The test's later barriers fail without a wait of their own (this one would wait for
    // ever), but one whose file is there lets the test go on.
    const QString later = sync.filePath(QStringLiteral("other-is-there"));
    EXPECT_NONFATAL_FAILURE(waitFor(later, std::numeric_limits<int>::max()),
                            "gave up at once on " + later.toStdString());
    // Once the file exists the wait returns at once without a failure, even after the earlier
    // misses.
    touch(later);
    waitFor(later);
}

}  // namespace

#include <gtest/gtest.h>
#include <QApplication>
#include <cstdio>

// Every test program runs with a QApplication on the offscreen platform, so that
// windows can be created and driven without a display. An offscreen platform given with
// options (screens of a set size, window frames) is kept, and so is X11 ("xcb"), for the
// tests that run the windows under a window manager on an X display of their own.
// With VESK_TESTS_MUST_RUN set (by a test entry or a parent test that runs a chosen set of
// tests in a process of their own) a run in which no test ran, or one skipped, fails: a
// filter that no longer matches, or a screen that the tests do not accept, would pass
// otherwise.
int main(int argc, char** argv) {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.startsWith(QLatin1String("offscreen:")) && platform != QLatin1String("xcb")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (result == 0 && qEnvironmentVariableIsSet("VESK_TESTS_MUST_RUN")) {
        const ::testing::UnitTest& run = *::testing::UnitTest::GetInstance();
        if (run.test_to_run_count() == 0 || run.skipped_test_count() > 0) {
            std::fprintf(stderr, "%d tests ran, %d of them skipped: every chosen test must run\n",
                         run.test_to_run_count(), run.skipped_test_count());
            return 1;
        }
    }
    return result;
}

#include <gtest/gtest.h>
#include <QApplication>

// Every test program runs with a QApplication on the offscreen platform, so that
// windows can be created and driven without a display. An offscreen platform given with
// options (screens of a set size, window frames) is kept.
int main(int argc, char** argv) {
    if (!qEnvironmentVariable("QT_QPA_PLATFORM").startsWith(QLatin1String("offscreen:"))) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

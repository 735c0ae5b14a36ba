#include <gtest/gtest.h>
#include <QApplication>

// Every test program runs with a QApplication on the offscreen platform, so that
// windows can be created and driven without a display. An offscreen platform given with
// options (screens of a set size, window frames) is kept, and so is X11 ("xcb"), for the
// tests that run the windows under a window manager on an X display of their own.
int main(int argc, char** argv) {
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.startsWith(QLatin1String("offscreen:")) && platform != QLatin1String("xcb")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

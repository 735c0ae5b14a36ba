/*
 * Starts a display of its own with openbox, passes its name to a second run of this test program
 * under the caller's variable, and expects the filtered test cases to pass in time.
 */
#include "window_manager_process.h"

#include <gtest/gtest.h>

#include <QProcessEnvironment>

#include "support/test_process.h"
#include "support/window_manager_display.h"

void RunOnWindowManagerDisplay(const QString& filter, const char* displayVariable,
                               int milliseconds) {
    WindowManagerDisplay display;
    const WindowManagerDisplay::Start started = display.start(1024, 768);
    if (started == WindowManagerDisplay::Start::Missing)
        GTEST_SKIP() << display.why().toStdString();
    ASSERT_TRUE(started == WindowManagerDisplay::Start::Running) << display.why().toStdString();
    QProcessEnvironment environment = display.programEnvironment();
    environment.insert(QString::fromLatin1(displayVariable), display.name());
    TestProcess program(filter, environment);
    ASSERT_TRUE(program.start());
    EXPECT_TRUE(program.passes(milliseconds));
}

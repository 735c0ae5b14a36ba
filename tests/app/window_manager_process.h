#pragma once

#include <QString>

// Runs the test cases that `filter` names in a second process of this program on an X display
// of their own (a virtual X server of 1024x768 with openbox), whose name the variable
// `displayVariable` tells them, and expects them to pass within `milliseconds`. Skips the
// calling test where Xvfb or openbox is not installed; fails it where either is installed but
// does not start.
void RunOnWindowManagerDisplay(const QString& filter, const char* displayVariable,
                               int milliseconds);

/*
 * Starts a widget benchmark program on Qt's offscreen platform. When a valid screen size is given,
 * that screen is described in a temporary JSON file passed to the platform. The function then
 * either returns runFirstUseChild's result or runs the benchmarks through runBenchmarks.
 */
#include "support/widget_benchmarks.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "support/reference_reporter.h"

namespace bench {

namespace {

// The offscreen platform's description of one screen of `size` at 96 dots per inch.
QByteArray screenDescription(const QSize& size) {
    // Setting dpr to 1 and both dpi values to 96 keeps logical and device pixels equal.
    return QStringLiteral(R"({"synchronousWindowSystemEvents": false, "windowFrameMargins": false,
 "screens": [{"name": "Workstation", "x": 0, "y": 0, "width": %1, "height": %2,
              "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
        .arg(size.width())
        .arg(size.height())
        .toUtf8();
}

}  // namespace

int runWidgetBenchmarks(int argc, char** argv, const FirstUses& firstUses, const QSize& screen) {
    // Holds the screen's description while the platform runs; removed at the end.
    QTemporaryDir folder;
    QByteArray platform = "offscreen";
    // An invalid size leaves the offscreen platform with its own default screen.
    if (screen.isValid()) {
        QFile description(folder.filePath(QStringLiteral("screen.json")));
        if (!folder.isValid() || !description.open(QIODevice::WriteOnly) ||
            description.write(screenDescription(screen)) < 0) {
            std::fprintf(stderr, "cannot write the offscreen screen's description\n");
            return 1;
        }
        description.close();
        // For example, a 1920 by 1080 screen gives "offscreen:configfile=" followed by the path of
        // screen.json in the temporary folder.
        platform += ":configfile=" + QFile::encodeName(description.fileName());
    }
    // This must be set before the QApplication is constructed, because the application reads it to
    // choose the platform.
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    const int child = runFirstUseChild(argc, argv, firstUses);
    // A result of 0 or more is returned as the exit code and no benchmarks run; a negative result
    // goes on to the benchmarks.
    if (child >= 0)
        return child;
    return runBenchmarks(argc, argv);
}

}  // namespace bench

#include "platform/os/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <utility>

namespace os {

namespace {

UrlOpener& installedOpener() {
    static UrlOpener opener;
    return opener;
}

}  // namespace

bool openUrl(const QUrl& url) {
    if (const UrlOpener& opener = installedOpener()) {
        return opener(url);
    }
    return QDesktopServices::openUrl(url);
}

void openUrlWatched(const QUrl& url, std::function<void(bool opened)> done) {
    if (const UrlOpener& opener = installedOpener()) {
        done(opener(url));
        return;
    }
    // No parent: the opener is never killed with a window or at the program's end (on a
    // desktop without its own opener xdg-open runs as long as the program it started).
    auto* process = new QProcess;
    process->setProgram(QStringLiteral("xdg-open"));
    process->setArguments(
        {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    // Nothing reads its output, which the program it starts would inherit.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, done](int exitCode, QProcess::ExitStatus status) {
                         process->deleteLater();
                         done(status == QProcess::NormalExit && exitCode == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, done](QProcess::ProcessError error) {
                         // Any other error ends in finished().
                         if (error == QProcess::FailedToStart) {
                             process->deleteLater();
                             done(false);
                         }
                     });
    process->start();
}

UrlOpener setUrlOpener(UrlOpener opener) {
    UrlOpener previous = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return previous;
}

}  // namespace os

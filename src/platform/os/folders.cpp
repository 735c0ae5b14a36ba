/*
 * Gives the program's folders, each passed through withTrailingSlash so that callers can add a
 * file name straight on.
 */
#include "platform/os/folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/os/program_copy.h"

namespace os {

QString withTrailingSlash(const QString& path) {
    // An empty path stays empty rather than becoming "/", the root folder.
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

QString programFolder() {
    // absolutePath of the program file is the folder that holds it.
    return withTrailingSlash(QFileInfo(programPlace().program).absolutePath());
}

QString tempFolder() {
    return withTrailingSlash(QDir::tempPath());
}

QString desktopFolder() {
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString documentsFolder() {
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString autostartFolder() {
    return withTrailingSlash(
               QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) +
           QStringLiteral("autostart/");
}

QString applicationsFolder() {
    return withTrailingSlash(
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation));
}

}  // namespace os

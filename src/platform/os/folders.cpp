#include "platform/os/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace os {

QString withTrailingSlash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) {
        return path;
    }
    return path + QLatin1Char('/');
}

QString programFolder() {
    return withTrailingSlash(QCoreApplication::applicationDirPath());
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

}  // namespace os

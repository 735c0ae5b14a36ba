#include "core/program_file.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace core {

namespace {

QString& overridePath() {
    static QString path;
    return path;
}

}  // namespace

QString ProgramFilePath() {
    if (!overridePath().isEmpty())
        return overridePath();
    return QCoreApplication::applicationFilePath();
}

QString ProgramBaseName() {
    return QFileInfo(ProgramFilePath()).completeBaseName();
}

QString ProgramFolder() {
    QString folder = QFileInfo(ProgramFilePath()).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void setProgramFilePath(const QString& path) {
    overridePath() = path;
}

}  // namespace core

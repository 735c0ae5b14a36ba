/*
 * Finds the program file path and derives the base name, the folder and the launcher targets from
 * it. A test override kept in a function-local static wins over os::programPlace().
 * ProgramLauncherTarget uses the program itself when the platform's launcher is the program, and
 * otherwise the launcher with its arguments. LauncherTargetFor makes a local copy of a file that
 * is not on the local disk, and uses the file itself when the copy comes back empty.
 */
#include "core/program_file.h"

#include <QFileInfo>

#include "platform/os/network_path.h"
#include "platform/os/program_copy.h"

namespace core {

namespace {

QString& overridePath() {
    static QString path;
    return path;
}

QString folderWithoutSlash(const QString& file) {
    // absolutePath gives the folder without a trailing slash: "/srv/app/vesk" gives "/srv/app".
    return QFileInfo(file).absolutePath();
}

}  // namespace

QString ProgramFilePath() {
    if (!overridePath().isEmpty())
        return overridePath();
    return os::programPlace().program;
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

LauncherTarget ProgramLauncherTarget() {
    const os::ProgramPlace& place = os::programPlace();
    const QString program = ProgramFilePath();
    // Here ProgramFilePath is returned rather than place.program, so a test override also changes
    // the launcher target.
    if (place.launcher == place.program)
        return {program, {}, folderWithoutSlash(program)};
    return {place.launcher, place.launcherArguments, folderWithoutSlash(place.launcher)};
}

LauncherTarget LauncherTargetFor(const QString& program) {
    if (!os::IsOnLocalDisk(program)) {
        const QString copy = os::MakeLocalCopy(program, nullptr);
        if (!copy.isEmpty())
            return {copy,
                    {QString::fromLatin1(os::kInstallationOption),
                     folderWithoutSlash(program) + QLatin1Char('/')},
                    folderWithoutSlash(copy)};
    }
    return {program, {}, folderWithoutSlash(program)};
}

}  // namespace core

/*
 * Turns a stored program name into a file path and starts it as a separate process, telling the
 * user when the start fails. A relative name is kept inside the program folder.
 */
#include "core/external_program.h"

#include <QDir>
#include <QFileInfo>

#include "core/file_utils.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/ui/prompts.h"

namespace core {

QString ResolveProgramPath(const QString& program) {
    const QString internal = ToInternalSeparators(program.trimmed());
    QString path;
    if (QDir::isAbsolutePath(internal)) {
        path = QDir::cleanPath(internal);
    } else {
        // a relative name stays inside the program folder
        const QString folder = os::programFolder();
        // cleanPath folds away "..", so a name such as "../x" ends outside the folder and fails
        // the prefix check.
        path = QDir::cleanPath(folder + internal);
        if (!path.startsWith(folder)) {
            return QString();
        }
    }
    // This applies only when the named file is absent: "tool.exe" then falls back to "tool" when
    // that exists as a file.
    if (!QFileInfo::exists(path) && path.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        const QString withoutExe = path.chopped(4);
        if (QFileInfo(withoutExe).isFile()) {
            return withoutExe;
        }
    }
    return path;
}

void StartExternalProgram(const QString& program, const QString& argument) {
    if (program.isEmpty()) {
        return;
    }
    const QString trimmedArgument = argument.trimmed();
    QStringList arguments;
    if (!trimmedArgument.isEmpty()) {
        arguments << trimmedArgument;
    }
    os::StartFailure failure;
    // An empty path from ResolveProgramPath is still handed to startProgram, and the failure text
    // comes from there.
    if (os::startProgram(ResolveProgramPath(program), arguments, &failure)) {
        return;
    }
    ui::MsgBox(QStringLiteral("Error opening external application\r\n\"%1\"\r\n\r\n%2")
                   .arg(program, failure.text),
               ui::vbInformation, QStringLiteral("Error #") + QString::number(failure.number));
}

}  // namespace core

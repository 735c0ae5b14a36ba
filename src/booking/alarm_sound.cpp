/*
 * Plays or stops an alarm's sound and opens any other file an alarm names. PlayAlarmSound sorts by
 * existence and extension and passes other files to OpenFileWithApplication. That function splits
 * off arguments and starts a program only when its canonical path lies under the program folder.
 * Otherwise it hands a resolved, non-executable document to the desktop.
 */
#include "booking/alarm_sound.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include "core/file_utils.h"
#include "core/shell_open.h"
#include "platform/os/executable_files.h"
#include "platform/os/folders.h"
#include "platform/os/process.h"
#include "platform/os/shell.h"
#include "platform/os/sound.h"

namespace booking {

namespace {

// The program of the program folder that `file` names, or "" when it names none there.
QString programInProgramFolder(const QString& file) {
    // Canonical paths resolve links and '..', so the prefix test compares real locations. A
    // missing file or folder gives an empty path and a refusal.
    const QString folder = QFileInfo(os::programFolder()).canonicalFilePath();
    const QString name = core::ToInternalSeparators(file);
    const QString path = QDir::isAbsolutePath(name) ? name : os::programFolder() + name;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // The trailing slash keeps a sibling folder whose name merely begins with the program folder's
    // name from matching.
    if (folder.isEmpty() || canonical.isEmpty() || !canonical.startsWith(folder + QLatin1Char('/')))
        return QString();
    return canonical;
}

}  // namespace

void PlayAlarmSound(const QString& path, bool stop) {
    // The alert plays for a stop request too, as there is no file to stop.
    if (!core::FileExists(path)) {
        os::playAlertSound();
        return;
    }
    QString stem;
    QString ext;
    core::SplitFileExtension(path, stem, ext);
    if (ext == QLatin1String("WAV") || ext == QLatin1String("MP3") || ext == QLatin1String("WMA")) {
        if (stop)
            os::stopSound();
        else
            os::playSoundFile(core::ToInternalSeparators(path));
        return;
    }
    if (!stop)
        OpenFileWithApplication(path);
}

bool OpenFileWithApplication(const QString& command) {
    QString file = command;
    QString arguments;
    // Only when the whole text is no existing file is it split at the first blank: 'tool.exe /q x'
    // gives file 'tool.exe' and arguments '/q x'.
    if (!QFileInfo::exists(core::ToInternalSeparators(command))) {
        const qsizetype blank = command.indexOf(QLatin1Char(' '));
        if (blank >= 0) {
            file = command.left(blank);
            arguments = command.mid(blank + 1);
        }
    }
    if (file.isEmpty())
        return false;
    const QString program = programInProgramFolder(file);
    if (!program.isEmpty() && os::isExecutableFile(program))
        return os::startProgram(program, QProcess::splitCommand(arguments));
    const QString document = core::ResolveDocumentPath(file);
    // An unresolved path, or a document that is itself executable, is refused rather than opened.
    if (document.isEmpty() || os::isExecutableFile(document))
        return false;
    return os::openUrl(QUrl::fromLocalFile(document));
}

}  // namespace booking

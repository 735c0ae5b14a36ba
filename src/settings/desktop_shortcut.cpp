#include "settings/desktop_shortcut.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/file_failure_text.h"
#include "core/texts.h"
#include "platform/os/folders.h"
#include "platform/os/whole_file.h"
#include "platform/os/work_files.h"
#include "platform/ui/prompts.h"
#include "settings/desktop_entry.h"
#include "settings/folder_lists.h"

namespace settings {

namespace {

const QString kExtension = QStringLiteral(".desktop");
// The kind of work file under which a launcher is written before it takes its name.
const QString kLauncherWorkKind = QStringLiteral("save");
// A launcher on the desktop is started only when it may be executed.
constexpr int kLauncherMode = 0755;

std::function<QString(int)>& folderResolver() {
    static std::function<QString(int)> resolver;
    return resolver;
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Writes text as the file path: written whole under a work name beside it and renamed over
// it, so that a failed write leaves the old launcher whole. A failure names the launcher, the
// file the user knows, also where the hidden work file failed.
bool writeLauncher(const QString& path, const QString& text, QString& error) {
    os::FileFailure failure;
    if (os::replaceFile(path, text.toUtf8(), kLauncherWorkKind, &failure, kLauncherMode))
        return true;
    failure.path = path;
    error = core::FileFailureText(failure);
    return false;
}

void showFailure(const QString& error, const char* title) {
    ui::MsgBox(error, ui::vbOKOnly, QString::fromLatin1(title));
}

}  // namespace

QString GetSpecialFolderPath(int csidl) {
    if (folderResolver())
        return withoutTrailingSlash(folderResolver()(csidl));
    switch (csidl) {
        case kFolderDesktop:
            return withoutTrailingSlash(os::desktopFolder());
        case kFolderStartup:
            return withoutTrailingSlash(os::autostartFolder());
        case kFolderPrograms:
            return withoutTrailingSlash(os::applicationsFolder());
        default:
            return QString();
    }
}

void setSpecialFolderResolver(std::function<QString(int)> resolver) {
    folderResolver() = std::move(resolver);
}

QString ShortcutFileName(const QString& caption) {
    QString name = caption;
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    if (!name.endsWith(kExtension))
        name += kExtension;
    return name;
}

QString ShortcutText(const QString& name, const QString& target, const QStringList& arguments,
                     const QString& description, const QString& workingDir) {
    DesktopEntry entry;
    entry.setValue(QStringLiteral("Type"), QStringLiteral("Application"));
    entry.setValue(QStringLiteral("Version"), QStringLiteral("1.0"));
    entry.setValue(QStringLiteral("Name"), name);
    entry.setValue(QStringLiteral("Exec"), desktopCommandLine(target, arguments));
    if (!workingDir.isEmpty())
        entry.setValue(QStringLiteral("Path"), workingDir);
    entry.setValue(QStringLiteral("Terminal"), QStringLiteral("false"));
    if (!description.isEmpty())
        entry.setValue(QString::fromLatin1(kDescriptionKey), description);
    return entry.text();
}

bool CreateShortcut(int CsIdl, const QString& sLinkCaption, const QString& sTargetFile,
                    const QStringList& sArguments, const QString& sDescription,
                    const QString& sWorkingDir) {
    const QString folder = GetSpecialFolderPath(CsIdl);
    QString error;
    if (folder.isEmpty()) {
        error = QStringLiteral("The desktop gives no folder for launchers of kind %1.").arg(CsIdl);
    } else if (!QDir().mkpath(folder)) {
        error = QStringLiteral("The folder \"%1\" can't be created.").arg(folder);
    } else {
        // Saves of launchers that a failure left unfinished.
        os::removeLeftWorkFiles(folder, kLauncherWorkKind);
        QString name = sLinkCaption;
        if (name.endsWith(kExtension))
            name.chop(kExtension.size());
        const QString text = ShortcutText(name, sTargetFile, sArguments, sDescription, sWorkingDir);
        if (writeLauncher(folder + QLatin1Char('/') + ShortcutFileName(sLinkCaption), text, error))
            return true;
    }
    showFailure(error, "Error while creating a link");
    return false;
}

namespace {

// Calls `visit` with the name, path and entry of each launcher in folder whose description
// equals description (case matters), after removing the saves that failures left there. A
// launcher that can't be read may be one of the program's: its failure goes to *error; a file
// that is no launcher is passed over. False, with *error set, where the folder can't be listed.
bool forEachLauncher(
    const QString& folder, const QString& description,
    const std::function<void(const QString&, const QString&, DesktopEntry&)>& visit,
    QString* error) {
    QStringList names;
    os::FileFailure failure;
    // A folder that can't be listed is a failure, not a folder without launchers.
    if (!ListFiles(folder, QStringLiteral("*.desktop"), names, &failure)) {
        *error = core::FileFailureText(failure);
        return false;
    }
    os::removeLeftWorkFiles(folder, kLauncherWorkKind);
    for (const QString& name : names) {
        const QString path = folder + QLatin1Char('/') + name;
        QByteArray bytes;
        if (!os::readWholeFile(path, bytes, &failure)) {
            *error = core::FileFailureText(failure);
            continue;
        }
        DesktopEntry entry;
        if (!entry.parse(QString::fromUtf8(bytes)))
            continue;
        if (entry.value(QString::fromLatin1(kDescriptionKey)) != description)
            continue;
        visit(name, path, entry);
    }
    return true;
}

// Sets the command and the working folder of a launcher and writes it.
void pointLauncher(DesktopEntry& entry, const QString& path, const QString& program,
                   const QStringList& arguments, const QString& workingDir, QString& error) {
    entry.setValue(QStringLiteral("Exec"), desktopCommandLine(program, arguments));
    if (!workingDir.isEmpty())
        entry.setValue(QStringLiteral("Path"), workingDir);
    writeLauncher(path, entry.text(), error);
}

}  // namespace

void ModifyShortcut(int CsIdl, const QString& sLinkDescription, int Mode,
                    const QString& sTargetFile, const QStringList& sArguments,
                    const QString& sWorkingDir) {
    const QString folder = GetSpecialFolderPath(CsIdl);
    if (folder.isEmpty()) {
        showFailure(
            QStringLiteral("The desktop gives no folder for launchers of kind %1.").arg(CsIdl),
            "Error while editing a link");
        return;
    }
    QString error;
    const auto modify = [&](const QString& name, const QString& path, DesktopEntry& entry) {
        if (Mode == 1) {
            const QString question =
                core::LoadText(1811, {QStringLiteral("%s1"), name, QStringLiteral("%s2"),
                                      core::LoadText(CsIdl == kFolderStartup ? 1813 : 1812)});
            os::FileFailure failure;
            if (ui::MsgBox(question, ui::vbQuestion + ui::vbOKCancel + ui::vbDefaultButton1,
                           core::LoadText(1810)) == ui::vbOK &&
                !os::removeFile(path, &failure))
                error = core::FileFailureText(failure);
            return;
        }
        const QStringList words = splitDesktopCommandLine(entry.value(QStringLiteral("Exec")));
        pointLauncher(entry, path, sTargetFile.isEmpty() ? words.value(0) : sTargetFile,
                      sArguments.isEmpty() ? words.mid(1) : sArguments, sWorkingDir, error);
    };
    forEachLauncher(folder, sLinkDescription, modify, &error);
    if (!error.isEmpty())
        showFailure(error, "Error while editing a link");
}

QString RepointLaunchers(int CsIdl, const QString& sLinkDescription, const QString& from,
                         const QString& program, const QStringList& arguments,
                         const QString& workingDir) {
    const QString folder = GetSpecialFolderPath(CsIdl);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    QString error;
    forEachLauncher(
        folder, sLinkDescription,
        [&](const QString&, const QString& path, DesktopEntry& entry) {
            const QStringList words = splitDesktopCommandLine(entry.value(QStringLiteral("Exec")));
            const QString started = words.value(0);
            // The same file under another path (a link on the way) counts too.
            const QString canonical = QFileInfo(started).canonicalFilePath();
            if (started == from ||
                (!canonical.isEmpty() && canonical == QFileInfo(from).canonicalFilePath()))
                pointLauncher(entry, path, program, arguments, workingDir, error);
        },
        &error);
    return error;
}

}  // namespace settings

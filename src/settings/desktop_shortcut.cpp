#include "settings/desktop_shortcut.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/texts.h"
#include "platform/os/folders.h"
#include "platform/ui/prompts.h"
#include "settings/desktop_entry.h"
#include "settings/folder_lists.h"

namespace settings {

namespace {

const QString kExtension = QStringLiteral(".desktop");

std::function<QString(int)>& folderResolver() {
    static std::function<QString(int)> resolver;
    return resolver;
}

QString withoutTrailingSlash(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Writes text as the file path: a temporary file beside it, renamed over it when whole.
// A launcher on the desktop is started only when it may be executed.
bool writeLauncher(const QString& path, const QString& text, QString& error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    return true;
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
    for (const QString& name : GetFileList(folder, QStringLiteral("*.desktop"))) {
        const QString path = folder + QLatin1Char('/') + name;
        QFile file(path);
        DesktopEntry entry;
        if (!file.open(QIODevice::ReadOnly) || !entry.parse(QString::fromUtf8(file.readAll())))
            continue;
        file.close();
        if (entry.value(QString::fromLatin1(kDescriptionKey)) != sLinkDescription)
            continue;
        if (Mode == 1) {
            const QString question =
                core::LoadText(1811, {QStringLiteral("%s1"), name, QStringLiteral("%s2"),
                                      core::LoadText(CsIdl == kFolderStartup ? 1813 : 1812)});
            if (ui::MsgBox(question, ui::vbQuestion + ui::vbOKCancel + ui::vbDefaultButton1,
                           core::LoadText(1810)) == ui::vbOK &&
                !QFile::remove(path))
                error = QStringLiteral("\"%1\" can't be removed.").arg(path);
            continue;
        }
        const QStringList words = splitDesktopCommandLine(entry.value(QStringLiteral("Exec")));
        const QString program = sTargetFile.isEmpty() ? words.value(0) : sTargetFile;
        const QStringList arguments = sArguments.isEmpty() ? words.mid(1) : sArguments;
        entry.setValue(QStringLiteral("Exec"), desktopCommandLine(program, arguments));
        if (!sWorkingDir.isEmpty())
            entry.setValue(QStringLiteral("Path"), sWorkingDir);
        writeLauncher(path, entry.text(), error);
    }
    if (!error.isEmpty())
        showFailure(error, "Error while editing a link");
}

}  // namespace settings

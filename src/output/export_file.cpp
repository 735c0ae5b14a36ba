#include "output/export_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStatusBar>
#include <QUrl>

#include "calendar/frm_terminliste.h"
#include "core/file_utils.h"
#include "core/shell_open.h"
#include "core/texts.h"
#include "platform/office/ooxml_package.h"
#include "platform/os/file_rename.h"
#include "platform/os/folders.h"
#include "platform/os/shell.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"

namespace output {

namespace {

// How many numbered names an export tries before it gives up.
constexpr int kHighestNumber = 999;

QString& folderOverride() {
    static QString folder;
    return folder;
}

std::function<void()>& beforeNamed() {
    static std::function<void()> hook;
    return hook;
}

// Moves the finished file to the first of the numbered names that no file has; the path
// taken, or "" with *error set.
QString takeFreeName(const QString& finished, const QString& folder, const QString& base,
                     const QString& extension, QString* error) {
    for (int number = 1; number <= kHighestNumber; ++number) {
        const QString path = office::numberedFileName(folder, base, extension, number);
        switch (os::renameWithoutReplacing(finished, path, error)) {
            case os::RenameResult::Done:
                return path;
            case os::RenameResult::Exists:
                break;
            case os::RenameResult::Failed:
                return QString();
        }
    }
    *error = QStringLiteral("every name up to number %1 is taken").arg(kHighestNumber);
    return QString();
}

}  // namespace

void setExportFolder(const QString& folder) {
    folderOverride() = folder;
}

QString exportFolder() {
    if (!folderOverride().isEmpty()) {
        return os::withTrailingSlash(folderOverride());
    }
    const QString documents = core::ToInternalSeparators(core::gDocumentsFolder);
    return os::withTrailingSlash(documents.isEmpty() ? os::documentsFolder() : documents);
}

void setBeforeExportNamed(std::function<void()> hook) {
    beforeNamed() = std::move(hook);
}

QString SaveAndOpenExport(
    const QString& base, const QString& extension,
    const std::function<void(const QString& path)>& save,
    const std::function<void(const QString& path, const QString& reason)>& report) {
    const QString folder = exportFolder();
    QDir().mkpath(folder);
    const QString wanted = office::numberedFileName(folder, base, extension, 1);
    // Written under a name of its own first, so that nobody sees a half-written file
    // under the name.
    const QString finished = folder + QStringLiteral(".export-") +
                             QString::number(QRandomGenerator::global()->generate64(), 16) +
                             extension;
    ui::ScopeExit removeLeftover([&finished] { QFile::remove(finished); });
    QString path;
    try {
        ui::WaitCursor wait;
        save(finished);
        if (beforeNamed()) {
            beforeNamed()();
        }
        QString error;
        path = takeFreeName(finished, folder, base, extension, &error);
        if (path.isEmpty()) {
            report(wanted, error);
            return {};
        }
    } catch (const office::PackageError& error) {
        report(wanted, QString::fromStdString(error.what()));
        return {};
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (calendar::frmTerminlisteLoaded()) {
        calendar::frmTerminliste().StatusBar1->showMessage(
            core::LoadText(3701, {QStringLiteral("%s"), shown}));
    }
    os::openUrlWatched(QUrl::fromLocalFile(path), [shown](bool opened) {
        // No program took the file: the user learns where it lies, to open it by hand.
        if (!opened)
            ui::MsgBox(core::LoadText(3700, {QStringLiteral("%s"), shown}), ui::vbInformation);
    });
    return path;
}

}  // namespace output

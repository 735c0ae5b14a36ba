#include "output/export_file.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "calendar/frm_terminliste.h"
#include "core/file_failure_text.h"
#include "core/file_utils.h"
#include "core/shell_open.h"
#include "core/texts.h"
#include "output/status_until_next_action.h"
#include "platform/office/ooxml_package.h"
#include "platform/os/file_rename.h"
#include "platform/os/folders.h"
#include "platform/os/shell.h"
#include "platform/os/whole_file.h"
#include "platform/os/work_files.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/ui/user_action.h"

namespace output {

namespace {

// How many numbered names an export tries before it gives up.
constexpr int kHighestNumber = 999;
// The kind of work file under which an export is written before it takes its name.
const QString kWorkKind = QStringLiteral("export");

QString& folderOverride() {
    static QString folder;
    return folder;
}

std::function<void()>& beforeNamed() {
    static std::function<void()> hook;
    return hook;
}

// Moves the finished file to the first of the numbered names that no file has; the path
// taken, or "" with *failure set.
QString takeFreeName(QString& finished, const QString& folder, const QString& base,
                     const QString& extension, os::FileFailure* failure) {
    for (int number = 1; number <= kHighestNumber; ++number) {
        const QString path = office::numberedFileName(folder, base, extension, number);
        switch (os::renameWithoutReplacing(finished, path, failure)) {
            case os::RenameResult::Done:
                return path;
            case os::RenameResult::Exists:
                break;
            case os::RenameResult::Failed:
                return QString();
        }
    }
    *failure = {office::numberedFileName(folder, base, extension, 1),
                QStringLiteral("every name up to number %1 is taken").arg(kHighestNumber)};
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
    // Written whole in a work folder first, so that nobody sees a part of the file under its
    // name; the work folder goes with everything in it when the export ends. Its making removes
    // the exports that a failure left unfinished, on this workstation or another.
    os::WorkFile work;
    os::FileFailure failure;
    // A work folder that can't be made or claimed fails the export, told by the file's name.
    if (!work.make(folder, kWorkKind, extension, &failure, QFileInfo(wanted).fileName())) {
        failure.path = wanted;
        report(wanted, core::FileFailureText(failure));
        return {};
    }
    QString& finished = work.path();
    QString path;
    try {
        ui::WaitCursor wait;
        save(finished);
        // The writer closed the file; a share that caches writes tells some failures only
        // when it is synced.
        if (os::syncFile(finished, &failure)) {
            if (beforeNamed()) {
                beforeNamed()();
            }
            path = takeFreeName(finished, folder, base, extension, &failure);
        }
    } catch (const office::PackageError& error) {
        // The writer names the file by the work name, which the user never sees.
        failure = os::fileFailure(wanted, QString::fromStdString(error.what())
                                              .replace(QDir::toNativeSeparators(finished),
                                                       QDir::toNativeSeparators(wanted)));
    }
    if (path.isEmpty()) {
        // The user knows the file by the name it was to get, not by its work name.
        if (failure.path.isEmpty() || os::isInWorkFolder(failure.path))
            failure.path = wanted;
        report(wanted, core::FileFailureText(failure));
        return {};
    }
    const QString shown = QDir::toNativeSeparators(path);
    if (calendar::frmTerminlisteLoaded()) {
        ShowStatusUntilNextAction(calendar::frmTerminliste().StatusBar1,
                                  core::LoadText(3701, {QStringLiteral("%s"), shown}));
    }
    os::openUrlWatched(QUrl::fromLocalFile(path), [shown](bool opened) {
        if (opened)
            return;
        // No program took the file: the user learns where it lies, to open it by hand. The
        // opener can end at any moment; a handler running then finishes first.
        const auto tell = [shown] {
            ui::MsgBox(core::LoadText(3700, {QStringLiteral("%s"), shown}), ui::vbInformation);
        };
        if (!ui::atUserActionEnd(tell))
            tell();
    });
    return path;
}

}  // namespace output

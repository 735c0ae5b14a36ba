#include "output/export_file.h"

#include <QDir>
#include <QUrl>

#include "core/file_utils.h"
#include "core/shell_open.h"
#include "platform/office/ooxml_package.h"
#include "platform/os/folders.h"
#include "platform/os/shell.h"
#include "platform/ui/scope_guard.h"

namespace output {

namespace {

QString& folderOverride() {
    static QString folder;
    return folder;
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

QString SaveAndOpenExport(
    const QString& base, const QString& extension,
    const std::function<void(const QString& path)>& save,
    const std::function<void(const QString& path, const QString& reason)>& report) {
    const QString folder = exportFolder();
    QDir().mkpath(folder);
    const QString path = office::uniqueFileName(folder, base, extension);
    try {
        ui::WaitCursor wait;
        save(path);
    } catch (const office::PackageError& error) {
        report(path, QString::fromStdString(error.what()));
        return {};
    }
    os::openUrl(QUrl::fromLocalFile(path));
    return path;
}

}  // namespace output

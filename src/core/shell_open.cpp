/*
 * Opens documents and web addresses with the program the desktop associates with them, and refuses
 * what should not be opened. ShellOpenFile passes an http or https address to the desktop as it is
 * and rejects drive and share paths of another platform's form. It hands anything else to
 * openLocalFile, which checks that the file exists and refuses executables. OpenDocument adds a
 * confinement step: ResolveDocumentPath places a relative name under gDocumentsFolder and refuses
 * any path that lies outside that folder, either by its name or, with links resolved, by where it
 * really lies. Each refusal shows the same box, titled with number 2 (not there) or 5 (refused).
 */
#include "core/shell_open.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/file_utils.h"
#include "platform/os/executable_files.h"
#include "platform/os/shell.h"
#include "platform/ui/prompts.h"

namespace core {

QString gDocumentsFolder;

namespace {

// The numbers in the error box's title: 2 for a file that is not there, 5 for one that is refused.
constexpr int kErrNotFound = 2;
constexpr int kErrAccessDenied = 5;

void showOpenError(int number, const QString& file) {
    ui::MsgBox(QStringLiteral("Error while opening help file \"%1\"").arg(file), ui::vbInformation,
               QStringLiteral("Error #") + QString::number(number));
}

// A path of another platform's form that names nothing here: a drive ("C:") or a
// network share ("\\server").
bool isForeignAbsolute(const QString& path) {
    // Either the second character is a colon, as in "C:\docs", or the path begins with two
    // backslashes. "D:x" is foreign; "/d:" is not, because its second character is "d".
    return (path.size() >= 2 && path.at(1) == QLatin1Char(':')) ||
           path.startsWith(QStringLiteral("\\\\"));
}

void openLocalFile(const QString& path, const QString& shownName) {
    const QFileInfo info(path);
    if (!info.exists()) {
        showOpenError(kErrNotFound, shownName);
        return;
    }
    // Folders are passed on to the desktop; an executable file is refused, so a named document can
    // never start a program.
    if (!info.isDir() && os::isExecutableFile(info.absoluteFilePath())) {
        showOpenError(kErrAccessDenied, shownName);
        return;
    }
    os::openUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

}  // namespace

bool IsWebAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) &&
        !trimmed.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) {
        return false;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

void ShellOpenFile(const QString& file) {
    if (file.isEmpty()) {
        return;
    }
    if (IsWebAddress(file)) {
        os::openUrl(QUrl(file.trimmed(), QUrl::StrictMode));
        return;
    }
    if (isForeignAbsolute(file)) {
        showOpenError(kErrNotFound, file);
        return;
    }
    // The separators are converted for the local lookup, while the box names the file as it was
    // given.
    openLocalFile(ToInternalSeparators(file), file);
}

QString ResolveDocumentPath(const QString& file, bool* outside) {
    if (outside) {
        *outside = false;
    }
    // With no documents folder set, every document is refused as not found rather than resolved
    // against the working folder.
    if (file.isEmpty() || IsWebAddress(file) || gDocumentsFolder.isEmpty()) {
        return QString();
    }
    const QString folder = QDir::cleanPath(ToInternalSeparators(gDocumentsFolder));
    const QString name = ToInternalSeparators(file);
    // A foreign path is refused as not found, not as outside, because it names nothing here.
    if (isForeignAbsolute(file)) {
        return QString();
    }
    // An absolute name is kept but must still lie in the folder. cleanPath folds "..", so "../x"
    // under "/docs" becomes "/x" and fails the name test.
    const QString candidate =
        QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name);
    // canonicalFilePath is empty for a path that does not exist, so a missing file passes the link
    // test and yields "" (not found).
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalFile = QFileInfo(candidate).canonicalFilePath();
    const auto inside = [](const QString& path, const QString& root) {
        // The separator after the root keeps "/docs2/a" from counting as inside "/docs", and it
        // makes the folder itself count as outside.
        return !root.isEmpty() && path.startsWith(root + QLatin1Char('/'));
    };
    // Outside by its name or, with links resolved, by where it really lies.
    if (!inside(candidate, folder) ||
        (!canonicalFile.isEmpty() && !inside(canonicalFile, canonicalFolder))) {
        if (outside) {
            *outside = true;
        }
        return QString();
    }
    return canonicalFile;
}

void OpenDocument(const QString& file) {
    if (file.isEmpty()) {
        return;
    }
    if (IsWebAddress(file)) {
        ShellOpenFile(file);
        return;
    }
    bool outside = false;
    const QString path = ResolveDocumentPath(file, &outside);
    // The box shows the name as given, with the folder put in front of a relative name;
    // gDocumentsFolder ends in a separator, so the two join directly.
    const QString shownName =
        isForeignAbsolute(file) || QDir::isAbsolutePath(ToInternalSeparators(file))
            ? file
            : gDocumentsFolder + file;
    if (outside) {
        showOpenError(kErrAccessDenied, shownName);
        return;
    }
    if (path.isEmpty()) {
        showOpenError(kErrNotFound, shownName);
        return;
    }
    openLocalFile(path, shownName);
}

}  // namespace core

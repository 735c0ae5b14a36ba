/*
 * Turns a help topic into the path of a local HTML page and shows it in the single help window.
 * HelpPagePath keeps the part before "#", refuses names that carry a folder part, and looks in
 * gHelpFolder before the folder shipped with the program. ShowHelpTopic then adds the anchor back
 * as the URL fragment, or shows a warning when no page is found.
 */
#include "core/help_topics.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/file_utils.h"
#include "core/help_window.h"
#include "platform/os/file_patterns.h"
#include "platform/os/folders.h"
#include "platform/ui/prompts.h"

namespace core {

QString gHelpFolder;

namespace {

// Refuses empty names, a leading dot, slashes, wildcards, colons and control characters, so "../x"
// or "C:x" are never looked up.
bool isPlainPageName(const QString& page) {
    static const QString forbidden = QStringLiteral("/\\*?:");
    if (page.isEmpty() || page.startsWith(QLatin1Char('.'))) {
        return false;
    }
    for (const QChar c : page) {
        if (forbidden.contains(c) || c.unicode() < 0x20) {
            return false;
        }
    }
    return true;
}

// The page in folder, found without regard to case.
QString pageInFolder(const QString& folder, const QString& page) {
    if (folder.isEmpty()) {
        return QString();
    }
    const QString internal = ToInternalSeparators(folder);
    const QString exact = QDir(internal).filePath(page);
    if (QFileInfo(exact).isFile()) {
        return QFileInfo(exact).absoluteFilePath();
    }
    // The exact name is tried first; otherwise the first entry that os::findEntries returns for
    // the name is taken.
    const QStringList found = os::findEntries(internal, page);
    return found.isEmpty() ? QString()
                           : QFileInfo(QDir(internal).filePath(found.first())).absoluteFilePath();
}

}  // namespace

QString DefaultHelpFolder() {
    const QString folder = os::programFolder();
    // Only the program's own installation (where the program runs from a local copy, the
    // folder it was copied from): a build puts the pages beside the program, an installation
    // under share/.
    const QStringList candidates = {
        folder + QStringLiteral("help"),
        folder + QStringLiteral("../share/vesk/help"),
    };
    for (const QString& candidate : candidates) {
        // A folder counts only if it holds index.htm.
        if (QFileInfo(candidate + QStringLiteral("/index.htm")).isFile()) {
            return QDir::cleanPath(candidate) + QLatin1Char('/');
        }
    }
    return QString();
}

QString HelpPagePath(const QString& topic) {
    const QString page = topic.section(QLatin1Char('#'), 0, 0).trimmed();
    if (!isPlainPageName(page)) {
        return QString();
    }
    const QString configured = pageInFolder(gHelpFolder, page);
    // Example: "frmVorgaben.htm#termine" looks for frmVorgaben.htm in gHelpFolder first, then in
    // the default folder.
    return configured.isEmpty() ? pageInFolder(DefaultHelpFolder(), page) : configured;
}

void ShowHelpTopic(const QString& topic) {
    const QString path = HelpPagePath(topic);
    if (path.isEmpty()) {
        ui::MsgBox(QStringLiteral("Error opening the online help / %1\r\n\r\n"
                                  "There is no help page of this name.")
                       .arg(topic),
                   ui::vbExclamation, QStringLiteral("Help item not found"));
        return;
    }
    QUrl url = QUrl::fromLocalFile(path);
    const QString anchor = topic.section(QLatin1Char('#'), 1);
    if (!anchor.isEmpty()) {
        url.setFragment(anchor);
    }
    HelpWindow::instance()->showPage(url);
}

}  // namespace core

/*
 * Decides whether a path names something a desktop would run rather than show. The cheapest test
 * comes first: the file name's extension is checked against a fixed list. Only a regular file then
 * gets the costlier tests, which are its content type guessed from the name, then from its bytes,
 * then a "#!" first line. Both lists are function-local statics, built on first use and shared by
 * every later call.
 */
#include "platform/os/executable_files.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QStringList>

namespace os {

namespace {

// Extensions of files that a desktop or another platform runs when they are opened.
const QStringList& programExtensions() {
    // Compared without regard to case with QFileInfo::suffix, the text after the last dot:
    // "report.pdf.exe" gives "exe", and a name without a dot gives "".
    static const QStringList extensions = {
        QStringLiteral("exe"), QStringLiteral("com"),        QStringLiteral("bat"),
        QStringLiteral("cmd"), QStringLiteral("msi"),        QStringLiteral("scr"),
        QStringLiteral("pif"), QStringLiteral("lnk"),        QStringLiteral("cpl"),
        QStringLiteral("hta"), QStringLiteral("vbs"),        QStringLiteral("vbe"),
        QStringLiteral("js"),  QStringLiteral("jse"),        QStringLiteral("wsf"),
        QStringLiteral("wsh"), QStringLiteral("ps1"),        QStringLiteral("reg"),
        QStringLiteral("sh"),  QStringLiteral("bash"),       QStringLiteral("csh"),
        QStringLiteral("ksh"), QStringLiteral("zsh"),        QStringLiteral("run"),
        QStringLiteral("bin"), QStringLiteral("desktop"),    QStringLiteral("appimage"),
        QStringLiteral("jar"), QStringLiteral("py"),         QStringLiteral("pl"),
        QStringLiteral("rb"),  QStringLiteral("php"),        QStringLiteral("deb"),
        QStringLiteral("rpm"), QStringLiteral("flatpakref"),
    };
    return extensions;
}

// Content types that a desktop may run instead of showing.
const QStringList& programMimeTypes() {
    static const QStringList types = {
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-ms-shortcut"),
        QStringLiteral("application/x-java-archive"),
        QStringLiteral("application/vnd.appimage"),
        QStringLiteral("application/x-perl"),
        QStringLiteral("text/x-python"),
        QStringLiteral("application/x-ruby"),
        QStringLiteral("application/javascript"),
    };
    return types;
}

// inherits also accepts subtypes, so a script type that declares application/x-shellscript as its
// parent counts too.
bool isProgramType(const QMimeType& type) {
    for (const QString& name : programMimeTypes()) {
        if (type.inherits(name)) {
            return true;
        }
    }
    return false;
}

bool startsWithInterpreterLine(const QString& path) {
    QFile file(path);
    // A file that cannot be opened counts as no script, and a file shorter than two bytes reads
    // back fewer bytes, which never equal "#!".
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

}  // namespace

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    // This test needs no file on disk, so a name alone is enough, even for a missing path or a
    // folder.
    if (programExtensions().contains(info.suffix(), Qt::CaseInsensitive)) {
        return true;
    }
    // Folders and missing paths stop here, before any content is read.
    if (!info.isFile()) {
        return false;
    }
    const QMimeDatabase mimes;
    // The content test catches a program whose extension gives no hint. The || stops at the first
    // test that holds.
    return isProgramType(mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension)) ||
           isProgramType(mimes.mimeTypeForFile(info, QMimeDatabase::MatchContent)) ||
           startsWithInterpreterLine(path);
}

}  // namespace os

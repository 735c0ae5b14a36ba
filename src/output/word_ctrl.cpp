/*
 * Holds the one word-processor document being filled, in a function-local static optional mirrored
 * by gWordDocOpen. The calls run in order: OpenWordDocument, then SetBookmarkText and
 * UpdateDocumentFields, then ShowWord to save and open the document, then ReleaseWordDocument or
 * CloseWordDocument. Every filling call does nothing while no document is held.
 */
#include "output/word_ctrl.h"

#include <QDateTime>
#include <QFileInfo>

#include "core/file_utils.h"
#include "output/export_file.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"

namespace output {

bool gWordDocOpen = false;

namespace WordCtrl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kOpenTitle = QStringLiteral("Fehler beim Öffnen des Word-Dokuments");

// The template's base name, stored only after a successful load, which starts each saved file's
// name.
QString& templateName() {
    static QString name;
    return name;
}

}  // namespace

std::optional<office::DocumentFiller>& gWordDoc() {
    static std::optional<office::DocumentFiller> doc;
    return doc;
}

bool OpenWordDocument(const QString& TemplateFile) {
    if (TemplateFile.isEmpty()) {
        return false;
    }
    if (!core::FileExists(TemplateFile)) {
        ui::MsgBox(QStringLiteral("Das Word-Dokument") + kCrLf + TemplateFile + kCrLf +
                       QStringLiteral("konnte nicht gefunden werden."),
                   ui::vbExclamation, kOpenTitle);
        return false;
    }
    try {
        ui::WaitCursor wait;
        // A successful load replaces any document held before.
        gWordDoc() = office::DocumentFiller::fromFile(core::ToInternalSeparators(TemplateFile));
    } catch (const office::PackageError& error) {
        ui::MsgBox(QStringLiteral("Das Word-Dokument") + kCrLf + TemplateFile + kCrLf +
                       QStringLiteral("konnte nicht geöffnet werden.") + kCrLf + kCrLf +
                       QString::fromStdString(error.what()),
                   ui::vbExclamation, kOpenTitle);
        // A failed load also drops any earlier document and clears the flag.
        CloseWordDocument();
        return false;
    }
    // completeBaseName keeps inner dots: "Appointment.v2.docx" gives "Appointment.v2".
    templateName() = QFileInfo(core::ToInternalSeparators(TemplateFile)).completeBaseName();
    gWordDocOpen = true;
    return true;
}

void SetBookmarkText(const QString& Name, const QString& Value) {
    if (!gWordDoc()) {
        return;
    }
    // An empty value is written as one blank rather than skipped.
    gWordDoc()->setBookmarkText(Name, Value.isEmpty() ? QStringLiteral(" ") : Value);
}

void UpdateDocumentFields() {
    if (gWordDoc()) {
        gWordDoc()->updateFields();
    }
}

QString ShowWord() {
    if (!gWordDoc()) {
        return {};
    }
    // The stamp uses hyphens for the time, so the name holds no colon, and each second gets a name
    // of its own.
    const QString stamp = vb::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss"));
    return SaveAndOpenExport(
        templateName() + QLatin1Char(' ') + stamp, QStringLiteral(".docx"),
        [](const QString& path) { gWordDoc()->save(path); },
        [](const QString& path, const QString& reason) {
            // Save errors are reported here with the path and the reason, and the empty path is
            // returned.
            ui::MsgBox(QStringLiteral("Das Word-Dokument") + kCrLf + path + kCrLf +
                           QStringLiteral("konnte nicht gespeichert werden.") + kCrLf + kCrLf +
                           reason,
                       ui::vbCritical, QStringLiteral("Fehler beim Speichern des Word-Dokuments"));
        });
}

void ReleaseWordDocument() {
    // The saved file is the user's now; the copy in memory is not needed any more.
    CloseWordDocument();
}

void CloseWordDocument() {
    // The document and the flag are cleared together, so they always agree.
    gWordDoc().reset();
    gWordDocOpen = false;
}

}  // namespace WordCtrl
}  // namespace output

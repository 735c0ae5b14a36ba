/*
 * Writes one appointment's values into a copy of the letter template. ExportTerminToWord opens the
 * template through WordCtrl, sets each bookmark, derives the weekday from the date text and
 * updates the fields. It then saves and opens the copy and drops the copy in memory.
 * FindWordTemplate chooses the template file in a folder, preferring a format the export can fill.
 */
#include "output/word_export.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "core/text_utils.h"
#include "output/word_ctrl.h"
#include "platform/os/file_patterns.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"

namespace output {

void ExportTerminToWord(const QString& TemplateFile, const TerminWordValues& values) {
    ui::WaitCursor wait;
    // OpenWordDocument has already reported the failure; nothing else happens.
    if (!WordCtrl::OpenWordDocument(TemplateFile)) {
        return;
    }
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customer_name"), values.CustomerName);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customer_street"), values.Street);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customer_city"), values.City);
    // The bookmark name is written exactly as the template spells it.
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customern_phone"), values.Phone);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_date"), values.Date);
    // tm_day is set only when the date text parses; otherwise the template's own text stays.
    if (vb::IsDate(vb::Variant(values.Date))) {
        WordCtrl::SetBookmarkText(
            QStringLiteral("tm_day"),
            vb::Format(vb::Variant::fromDate(vb::CDate(vb::Variant(values.Date))),
                       QStringLiteral("Dddd")));
    }
    WordCtrl::SetBookmarkText(QStringLiteral("tm_time"), values.Time);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_executives"), values.Executives);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_rooms"), values.Rooms);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_assistants"), values.Assistants);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_devices"), values.Devices);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_treatments"), values.Treatments);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_type"), values.Type);
    WordCtrl::SetBookmarkText(
        QStringLiteral("tm_info"),
        core::ReplaceText(values.Info, QStringLiteral("\r\n"), QString(QChar(11))));
    WordCtrl::SetBookmarkText(QStringLiteral("tm_editor"), values.Editor);
    WordCtrl::UpdateDocumentFields();
    WordCtrl::ShowWord();
    // The copy in memory is dropped whether or not the save succeeded.
    if (gWordDocOpen) {
        WordCtrl::ReleaseWordDocument();
    }
}

QString FindWordTemplate(const QString& folder) {
    const QStringList found = os::findEntries(folder, QStringLiteral("Appointment*.do*"));
    if (found.isEmpty()) {
        return QString();
    }
    // A template the export can fill comes before an old one that sorts first.
    const auto fillable = std::find_if(found.cbegin(), found.cend(), [](const QString& name) {
        const QString suffix = QFileInfo(name).suffix().toLower();
        return suffix == QLatin1String("docx") || suffix == QLatin1String("dotx");
    });
    // Example: with "Appointment.doc" and "Appointment.docx" found, the .docx is taken; with only
    // "Appointment.dot", that file is taken and the open reports it.
    return QDir(folder).filePath(fillable != found.cend() ? *fillable : found.first());
}

}  // namespace output

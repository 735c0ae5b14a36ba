#include "output/word_export.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <array>

#include "core/person_helpers.h"
#include "core/text_utils.h"
#include "core/window_utils.h"
#include "editor/frm_terminsuche.h"
#include "output/word_ctrl.h"
#include "platform/os/file_patterns.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"

namespace output {

void ExportTerminToWord(const QString& TemplateFile, const TerminWordValues& values) {
    ui::WaitCursor wait;
    if (!WordCtrl::OpenWordDocument(TemplateFile)) {
        return;
    }
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customer_name"), values.CustomerName);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customer_street"), values.Street);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customer_city"), values.City);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_customern_phone"), values.Phone);
    WordCtrl::SetBookmarkText(QStringLiteral("tm_date"), values.Date);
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
    if (gWordDocOpen) {
        WordCtrl::ReleaseWordDocument();
    }
}

TerminWordValues TerminWordValuesOf(const editor::FrmTerminsuche& window) {
    const core::PersonRec& person = core::gPerson;
    TerminWordValues v;
    v.CustomerName = person.Nachname + QStringLiteral(", ") + person.Vorname;
    if (!person.Firma.isEmpty()) {
        v.CustomerName = person.Firma + QStringLiteral("\r\n") + v.CustomerName;
    }
    v.Street = person.Strasse;
    v.City = (person.PLZ + QLatin1Char(' ') + person.Ort).trimmed();
    v.Phone = (person.Telefon + QStringLiteral("   ") + person.Mobilfunk).trimmed();
    v.Date = window.tbDatum[0]->text();
    v.Time = window.tbZeit[0]->text() + QStringLiteral(" - ") + window.tbZeit[1]->text();
    std::array<QStringList, 4> kinds;
    for (int id = 0; id <= refdata::gResourceMax && id < refdata::gResources.size(); ++id) {
        const QCheckBox* box = window.chkDocRoom(id);
        const refdata::ResourceRec& resource = refdata::gResources[id];
        if (box != nullptr && box->isChecked() && !box->isHidden() &&
            resource.Type < kinds.size()) {
            kinds[resource.Type] << resource.Name;
        }
    }
    v.Executives = kinds[0].join(QStringLiteral(", "));
    v.Rooms = kinds[1].join(QStringLiteral(", "));
    v.Assistants = kinds[2].join(QStringLiteral(", "));
    v.Devices = kinds[3].join(QStringLiteral(", "));
    v.Treatments = window.TickedMethodNames().join(QStringLiteral(", "));
    const QComboBox* type = window.listTerminType;
    if (type->currentIndex() >= 0 && type->currentData(core::kItemDataRole).toInt() > 1) {
        v.Type = type->currentText();
    }
    // The note box keeps line feeds; the letter takes CR LF as its line break.
    v.Info = window.tbInfo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    v.Editor = window.listBearbeiter->currentText();
    return v;
}

void ExportTerminWindowToWord(const editor::FrmTerminsuche& window) {
    ExportTerminToWord(window.WordTemplatePath, TerminWordValuesOf(window));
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
    return QDir(folder).filePath(fillable != found.cend() ? *fillable : found.first());
}

}  // namespace output

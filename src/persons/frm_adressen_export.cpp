// The person window's export of its result list into a spreadsheet: the persons of the
// list (or the selected ones), asked first, written in the list's order.

#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

#include "core/db_connection.h"
#include "core/texts.h"
#include "output/excel_ctrl.h"
#include "persons/frm_adressen.h"
#include "persons/person_export.h"
#include "persons/person_list_model.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"

namespace persons {

void FrmAdressen::cmdExport2Excel_Click() {
    // The persons of the list in its current order; the line that tells of an empty
    // result carries no person and makes the list count as empty.
    QList<qint32> all;
    QList<qint32> selected;
    const QItemSelectionModel* selection = ListView1->selectionModel();
    for (int row = 0; row < ListModel->rowCount(); ++row) {
        const qint32 id = ListModel->personId(row);
        if (id == 0)
            continue;
        all.append(id);
        if (selection->isRowSelected(row))
            selected.append(id);
    }
    if (all.isEmpty())
        return;
    // One selected entry is only the current one: then the whole list goes.
    const QList<qint32>& ids = selected.size() >= 2 ? selected : all;
    if (ui::MsgBox(core::LoadText(2011, {QStringLiteral("%s"), QString::number(ids.size())}),
                   ui::vbQuestion | ui::vbOKCancel) != ui::vbOK)
        return;
    if (!output::ExcelCtrl::NewWorkbook() || !output::gExcelReady)
        return;
    const ui::WaitCursor wait;
    QString error;
    std::vector<std::vector<vb::Variant>> rows;
    try {
        if (core::gDB_Open_Temp())
            rows = PersonExportRows(core::gDB, ids);
    } catch (const std::exception&) {
        error = ui::errorDetails(std::current_exception()).text;
    }
    const QString sheetError = WritePersonExportSheet(rows);
    if (error.isEmpty())
        error = sheetError;
    if (!error.isEmpty()) {
        QGuiApplication::restoreOverrideCursor();
        ui::MsgBox(error, ui::vbExclamation,
                   QStringLiteral("Error transfering contacts to MS Excel"));
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    output::ExcelCtrl::ShowExcel();
    output::ExcelCtrl::ReleaseExcel();
}

}  // namespace persons

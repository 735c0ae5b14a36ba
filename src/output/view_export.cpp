/*
 * Copies the calendar window's grid into a spreadsheet through ExcelCtrl. ExportViewToExcel asks
 * first, then opens a workbook (the template in table mode 1) and takes a snapshot of the grid. It
 * writes either the title or the person's address, and WriteViewCells packs the visible cells into
 * the sheet. Borders, alignment and page fitting follow before the workbook is shown. Once the
 * workbook is open, ReleaseExcel runs on every way out.
 */
#include "output/view_export.h"

#include <QRegularExpression>
#include <QStatusBar>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/person_helpers.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "output/excel_ctrl.h"
#include "output/grid_export.h"
#include "output/grid_snapshot.h"
#include "platform/office/workbook_writer.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"

namespace output {

namespace {

// Light grey, the fill of the template's header rows.
constexpr qint32 kTemplateHeaderColor = 0xC0C0C0;

// The entry a cell's text becomes: as the grid export writes it, and two or more digits
// that begin with 0 (a telephone number) marked as text, so that the zeros stay.
QString ViewCellText(const QString& text) {
    // Example: "0301234" becomes "'0301234"; a single "0" or "+49…" stays as it is.
    static const QRegularExpression leadingZero(QStringLiteral("^0[0-9]+$"));
    const QString entry = ExcelCellText(text);
    return leadingZero.match(entry).hasMatch() ? QLatin1Char('\'') + entry : entry;
}

}  // namespace

int WriteViewCells(const GridSnapshot& grid, int sheetRow, bool templateLayout,
                   const std::function<void(const QString&)>& progress) {
    int highest = 0;
    for (int r = 0; r < grid.rows; ++r) {
        int sheetCol = 0;
        const QString* last = nullptr;
        for (int c = 0; c < grid.cols; ++c) {
            // Hidden columns (width 0 or less) are skipped without advancing sheetCol. Example:
            // widths 50, 0, 40 put grid columns 0 and 2 into sheet columns 1 and 2.
            if (grid.colWidths[static_cast<size_t>(c)] <= 0) {
                continue;
            }
            ++sheetCol;
            // -1 means the cell keeps the sheet's colour; the template colours only the fixed
            // rows.
            const qint32 color = templateLayout ? (r < grid.fixedRows ? kTemplateHeaderColor : -1)
                                                : ExportCellColor(grid, r, c);
            if (color >= 0) {
                ExcelCtrl::SetCellColor(sheetRow + r, sheetCol, color);
            }
            // A visible column counts towards the width even when its cells are empty.
            highest = std::max(highest, sheetCol);
            if (const QString& text = grid.text(r, c); !text.isEmpty()) {
                ExcelCtrl::SetCellValue(sheetRow + r, sheetCol, ViewCellText(text));
                // Points at the row's last non-empty text; a row without text reports no progress.
                last = &text;
            }
        }
        if (last && progress) {
            progress(*last);
        }
    }
    return highest;
}

void ExportViewToExcel(calendar::FrmTerminliste& window) {
    using core::LoadText;
    const QString crLf = QStringLiteral("\r\n");
    if (ui::MsgBox(LoadText(381) + crLf + crLf + LoadText(534), ui::vbQuestion | ui::vbOKCancel,
                   LoadText(380)) != ui::vbOK) {
        return;
    }
    QString templateFile;
    if (calendar::gTableMode == 1) {
        templateFile = core::gAppPath + QLatin1String(kViewTemplateName);
    }
    // Leaves before the release guard exists, so a workbook that failed to open is not released
    // here.
    if (!ExcelCtrl::OpenWorkbook(templateFile) || !gExcelReady) {
        return;
    }
    ui::ScopeExit release([] { ExcelCtrl::ReleaseExcel(); });
    const bool templateLayout = !templateFile.isEmpty();
    ui::GridModel& model = window.grid();
    // The snapshot is taken once; all writing below reads it, not the live grid.
    const GridSnapshot grid = GridSnapshot::of(model);
    const QString title = window.PrintTitle;
    int firstRow = 2;
    int highest = 0;
    {
        // The grid keeps still while it is copied, also when the copy fails.
        const bool redraw = model.redraw();
        model.setRedraw(false);
        ui::ScopeExit redrawAgain([&] { model.setRedraw(redraw); });
        const core::IgnoreEventsGuard ignore;
        if (templateLayout) {
            // Loads the selected person's address into gPerson; its block goes into row 6, column
            // 1 of the template.
            core::GetAdresse(0, core::gPerson, QString::fromLatin1(core::kPersonTable),
                             core::gSelectedPatId);
            ExcelCtrl::SetCellValue(6, 1, ExcelCtrl::CleanCellText(core::gPerson.AddressBlock));
        }
        ExcelCtrl::HideExcel();
        ui::WaitCursor wait;
        ExcelCtrl::SetWindowCaption(title);
        if (templateLayout) {
            // With the template the data starts at row 10; otherwise the title takes row 1 and the
            // data starts at row 2.
            firstRow = 10;
        } else {
            ExcelCtrl::SetCellValue(1, 1, title);
        }
        highest = WriteViewCells(grid, firstRow, templateLayout, [&](const QString& text) {
            window.StatusBar1->showMessage(text);
        });
    }
    // Example: first row 2 and 5 grid rows give last row 6.
    const int lastRow = firstRow + grid.rows - 1;
    if (highest > 0 && grid.rows > 0) {
        ExcelCtrl::SetRangeBorders(firstRow, lastRow, highest, office::xlContinuous);
        if (core::gTableAutosizeRows) {
            ExcelCtrl::SetRangeAlignment(firstRow, lastRow, highest);
        }
    }
    if (!templateLayout) {
        // At least one column, so an empty sheet still gets a valid page range.
        ExcelCtrl::PageSetupFitPage(lastRow, 1, std::max(highest, 1), grid.landscape);
    }
    ExcelCtrl::ShowExcel();
}

}  // namespace output

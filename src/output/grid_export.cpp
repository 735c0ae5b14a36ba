/*
 * Copies a grid into a new workbook through ExcelCtrl: after a confirmation and a successful
 * workbook start, the grid is frozen into a GridSnapshot. The snapshot is then written cell by
 * cell while the grid's redraw and the program's events are held off, and the sheet is finally
 * aligned, fitted to one page and shown. ExcelCellText and ExportCellColor decide each cell's text
 * and colour, and ExcelCtrl::ReleaseExcel runs on every way out once the workbook is open.
 */
#include "output/grid_export.h"

#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/text_utils.h"
#include "output/excel_ctrl.h"
#include "output/grid_snapshot.h"
#include "platform/office/workbook_writer.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"

namespace output {

QString ExcelCellText(const QString& text) {
    const QString line = core::ReplaceLineBreaks(text);
    // Only the leading blanks are scanned: "  =A1" becomes "'  =A1", the apostrophe going before
    // the whole line, while an empty or all-blank text comes back unchanged.
    for (QChar c : line) {
        if (c != QLatin1Char(' ')) {
            return c == QLatin1Char('=') ? QLatin1Char('\'') + line : line;
        }
    }
    return line;
}

qint32 ExportCellColor(const GridSnapshot& grid, int row, int col) {
    // Fixed cells are checked first, so a cell's own colour never counts inside the fixed rows and
    // columns.
    if (grid.isFixed(row, col)) {
        // A system colour goes into the sheet as the colour it stands for now.
        return ui::isSystemColor(grid.backColorFixed)
                   ? ui::vbFromColor(ui::colorFromVb(grid.backColorFixed))
                   : grid.backColorFixed;
    }
    const qint32 own = grid.backColor(row, col);
    // An own colour of 0 (none) or below gives -1, which tells the caller to set no colour.
    return own > 0 ? own : -1;
}

void ExportGridToExcel(ui::GridModel& Grid, const QString& Title, bool AllColumns) {
    if (ui::MsgBox(QStringLiteral("Do you want to export this list to MS Excel?"),
                   ui::vbQuestion | ui::vbOKCancel) != ui::vbOK) {
        return;
    }
    if (!ExcelCtrl::NewWorkbook() || !gExcelReady) {
        return;
    }
    // The release guard is made only after the workbook check, so a cancelled or failed start
    // releases nothing.
    ui::ScopeExit release([] { ExcelCtrl::ReleaseExcel(); });
    const GridSnapshot grid = GridSnapshot::of(Grid);
    {
        // The grid keeps still while it is copied, also when the copy fails.
        const bool redraw = Grid.redraw();
        Grid.setRedraw(false);
        ui::ScopeExit redrawAgain([&] { Grid.setRedraw(redraw); });
        const core::IgnoreEventsGuard ignore;
        ui::WaitCursor wait;
        ExcelCtrl::HideExcel();
        ExcelCtrl::SetWindowCaption(Title);
        ExcelCtrl::SetCellValue(1, 1, Title);
        // The range covers rows + 1 rows because sheet row 1 holds the title; the "@" format keeps
        // values as text.
        ExcelCtrl::SetRangeNumberFormat(grid.rows + 1, grid.cols, QStringLiteral("@"));
        ExcelCtrl::SetRangeBorders(1, grid.rows + 1, grid.cols, office::xlContinuous);
        for (int r = 0; r < grid.rows; ++r) {
            int sheetCol = 0;
            for (int c = 0; c < grid.cols; ++c) {
                // Skipped columns do not advance sheetCol, so the sheet stays gap-free: with grid
                // column 2 at width 0, grid columns 0, 1 and 3 land in sheet columns 1, 2 and 3.
                if (grid.colWidths[static_cast<size_t>(c)] <= 0 && !AllColumns) {
                    continue;
                }
                ++sheetCol;
                if (const qint32 color = ExportCellColor(grid, r, c); color >= 0) {
                    // Grid row r goes to sheet row r + 2: rows are 1-based and row 1 is the title.
                    ExcelCtrl::SetCellColor(r + 2, sheetCol, color);
                }
                if (const QString& text = grid.text(r, c); !text.isEmpty()) {
                    ExcelCtrl::SetCellValue(r + 2, sheetCol, ExcelCellText(text));
                }
            }
        }
    }
    // This runs after the guarded block, so the grid already redraws again and events flow.
    if (core::gTableAutosizeRows) {
        ExcelCtrl::SetRangeAlignment(1, grid.rows + 1, grid.cols);
    }
    ExcelCtrl::PageSetupFitPage(grid.rows + 1, 1, grid.cols, grid.landscape);
    ExcelCtrl::ShowExcel();
}

}  // namespace output

/*
 * Prints the calendar window's text listing on a print surface. PrintTableText prepares the page
 * and the company header, then takes one of three paths: a walk down the grid's print column, the
 * day column content read into PrintTitle2, or the detailed list refilled through ActualizeTable.
 * Each drawing call runs inside PrintStep, and EndPrintJob closes the job.
 */
#include "output/table_text_print.h"

#include "calendar/frm_terminliste.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "output/day_col_print_content.h"
#include "output/print_column.h"
#include "output/print_failure.h"
#include "output/print_page.h"
#include "output/wrap_print_text.h"
#include "platform/print/print_surface.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"

namespace output {

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// One line per appointment and per free slot of the print column, with the row's time
// and a colour marker for a coloured cell.
void PrintColumnWalk(calendar::FrmTerminliste& w, print::PrintSurface& s, double lineHeight) {
    // The title line: the window's print title and the name of the printed column.
    PrintStep(
        [&] { s.print(w.PrintTitle + QStringLiteral(" ") + ActualPrintColName(w) + kLineBreak); });
    ui::GridModel& grid = w.grid();
    // Redraw stays off while the current row and fill style change, and the guard turns it back on
    // on every way out.
    grid.setRedraw(false);
    ui::ScopeExit redrawAgain([&] { grid.setRedraw(true); });
    grid.setFillStyle(ui::flexFillSingle);
    const int col = w.GridFixedCols;
    grid.setCol(col);
    qint32 last = 0;
    for (int row = grid.fixedRows(); row < grid.rows(); ++row) {
        // Cells outside the TableCells bounds count as 0, a free slot.
        const qint32 id = row < w.TableCells.rowCount() && col < w.TableCells.colCount()
                              ? w.TableCells.value(row, col, 0)
                              : 0;
        // Consecutive rows of the same appointment print once, while each free row (id below 1)
        // prints. Example: ids 5, 5, 0, 0, 7 print rows 0, 2, 3 and 4.
        if (id != last || id < 1) {
            QString text = grid.textMatrix(row, col);
            // Continuation lines of a cell get a tab, so they stand under the text column rather
            // than under the time.
            text.replace(kLineBreak, kLineBreak + QStringLiteral("\t"));
            text = WrapPrintText(text, core::gPrintTextWrapLen, false, false, true);
            grid.setRow(row);
            PrintStep([&] {
                s.print(grid.textMatrix(row, 0), false);
                // The position after the time is kept, so the colour box, 30 units further right,
                // leaves the text's position unchanged.
                const double x = s.currentX;
                const double y = s.currentY;
                const qint32 colour = grid.cellBackColor();
                // A colour of 0 or less draws no marker.
                if (colour > 0) {
                    s.currentX += 30;
                    s.drawBox(lineHeight, lineHeight, colour);
                }
                s.currentX = x;
                s.currentY = y;
                s.print(QStringLiteral("\t") + text);
            });
        }
        last = id;
    }
}

// The view refilled in time order, its lines down the pages, then the footer.
void PrintDetailedList(calendar::FrmTerminliste& w, print::PrintSurface& s) {
    // PrintAsText makes ActualizeTable fill PrintLines; the inner scope switches it off right
    // after the refill, also when the refill fails.
    w.PrintAsText = true;
    {
        ui::ScopeExit listModeOff([&] { w.PrintAsText = false; });
        w.ActualizeTable(0);
    }
    const QStringList& lines = w.PrintLines.lines();
    for (const QString& line : lines) {
        // Past the bottom of the page, the printer starts a new page at the top; the preview has
        // one picture only, so the list ends there.
        if (s.currentY > s.scaleHeight()) {
            if (!s.isPrinter())
                break;
            PrintStep([&] { s.newPage(); });
            s.currentY = 0;
        }
        PrintStep(
            [&] { s.print(WrapPrintText(line, core::gPrintTextWrapLen, false, false, true)); });
    }
    PrintStep([&] {
        s.print(kLineBreak + QStringLiteral("(") + core::LoadText(290) + QStringLiteral(" ") +
                vb::Format(vb::Now(), QStringLiteral("General Date")) + QStringLiteral(")"));
    });
}

}  // namespace

void PrintTableText(calendar::FrmTerminliste& w, print::PrintSurface& s, bool PrintGaps,
                    int PrintMode) {
    const int fixedCols = w.grid().fixedCols();
    // GridFixedCols is raised to at least the grid's fixed columns, so the walked column lies past
    // them.
    if (w.GridFixedCols < fixedCols)
        w.GridFixedCols = static_cast<quint8>(fixedCols);
    if (s.isPrinter())
        core::RunPendingEvents();
    StartPrintPage(s, 6);
    double lineHeight = 0;
    // The height of "Ty" sizes the square colour marker; it stays 0 when the measuring step fails.
    PrintStep([&] { lineHeight = s.textHeight(QStringLiteral("Ty")); });
    PrintCompanyHeader(s);
    // Mode 1 picks between the two column listings; every other mode reaches the detailed list.
    if (PrintMode == 1 && PrintGaps) {
        PrintColumnWalk(w, s, lineHeight);
    } else if (PrintMode == 1) {
        PrintStep([&] { GetDayColPrintContent(w); });
        PrintStep([&] { s.print(w.PrintTitle2); });
    } else {
        PrintDetailedList(w, s);
    }
    EndPrintJob(s);
}

}  // namespace output

/*
 * Reads the header of the print column and strips the colours from the calendar grid that the
 * print modes output.
 */
#include "output/print_column.h"

#include "calendar/frm_terminliste.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/scope_guard.h"

namespace output {

QString ActualPrintColName(const calendar::FrmTerminliste& w) {
    const ui::GridModel& grid = w.MSFlexGrid1->model();
    // An empty text when the grid has no rows or GridFixedCols lies past the last column.
    if (grid.rows() < 1 || w.GridFixedCols >= grid.cols())
        return {};
    return grid.textMatrix(0, w.GridFixedCols);
}

void RemoveTableColors(calendar::FrmTerminliste& w) {
    ui::GridModel& grid = w.grid();
    grid.setRedraw(false);
    // Redraw always ends switched on, whatever it was before, also when a step throws.
    ui::ScopeExit redrawAgain([&] { grid.setRedraw(true); });
    grid.setBackColor(0xFFFFFF);
    grid.setGridColor(0xC0C0C0);
    // With repeat fill and the selection spanning the whole grid, the cell colour calls below
    // reach every cell, fixed ones included.
    grid.setFillStyle(ui::flexFillRepeat);
    grid.setRow(0);
    grid.setCol(0);
    grid.setRowSel(grid.rows() - 1);
    grid.setColSel(grid.cols() - 1);
    grid.setCellBackColor(0);
    grid.setCellForeColor(0);
    // The selection collapses back to (0, 0) and single fill returns, so later cell colour calls
    // again touch one cell.
    grid.setRowSel(0);
    grid.setColSel(0);
    grid.setFillStyle(ui::flexFillSingle);
}

}  // namespace output

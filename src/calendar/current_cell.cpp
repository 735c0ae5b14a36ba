/*
 * Restores the grid's current cell and selection after a refill. When the old cell is no longer a
 * usable cell, it falls back to the first row and column past the fixed ones whose height and
 * width are not zero.
 */
#include "calendar/current_cell.h"

namespace calendar {

namespace {

bool inGrid(const ui::GridModel& grid, int row, int col) {
    return row >= 0 && col >= 0 && row < grid.rows() && col < grid.cols();
}

}  // namespace

void KeepCurrentCell(ui::GridModel& grid, const ui::GridBlock& before) {
    // The old cell must lie inside the new grid's bounds and must not be fixed; otherwise the
    // search below runs.
    if (inGrid(grid, before.top, before.left) && !grid.isFixedCell(before.top, before.left)) {
        grid.setRow(before.top);
        grid.setCol(before.left);
        // The selection's far corner is put back only when it is also inside the grid; otherwise
        // only the current cell is set.
        if (inGrid(grid, before.bottom, before.right)) {
            grid.setRowSel(before.bottom);
            grid.setColSel(before.right);
        }
        return;
    }
    // Rows and columns hidden with a zero size are skipped, so the fallback never lands on an
    // invisible cell.
    int row = grid.fixedRows();
    while (row < grid.rows() && grid.rowHeight(row) == 0)
        ++row;
    int col = grid.fixedCols();
    while (col < grid.cols() && grid.colWidth(col) == 0)
        ++col;
    if (row < grid.rows() && col < grid.cols()) {
        grid.setRow(row);
        grid.setCol(col);
    }
}

}  // namespace calendar

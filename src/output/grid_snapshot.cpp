/*
 * Copies a grid's size, fixed colour, column widths and every cell's text and own background
 * colour into a GridSnapshot, so an export reads nothing from the live grid afterwards.
 */
#include "output/grid_snapshot.h"

#include "platform/ui/grid_model.h"
#include "platform/ui/grid_picture.h"

namespace output {

GridSnapshot GridSnapshot::of(const ui::GridModel& grid) {
    GridSnapshot s;
    s.rows = grid.rows();
    s.cols = grid.cols();
    s.fixedRows = grid.fixedRows();
    s.fixedCols = grid.fixedCols();
    s.backColorFixed = grid.backColorFixed();
    const QSize picture = ui::gridPictureSize(grid);
    // A square picture counts as portrait.
    s.landscape = picture.height() < picture.width();
    s.colWidths.reserve(static_cast<size_t>(s.cols));
    for (int c = 0; c < s.cols; ++c) {
        s.colWidths.push_back(grid.colWidth(c));
    }
    // The product is taken in size_t so that it cannot overflow int; both vectors are filled in
    // the same row-by-row order that index() expects.
    const size_t cells = static_cast<size_t>(s.rows) * static_cast<size_t>(s.cols);
    s.texts.reserve(cells);
    s.backColors.reserve(cells);
    for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.cols; ++c) {
            s.texts.push_back(grid.textMatrix(r, c));
            s.backColors.push_back(grid.cellBackColorAt(r, c));
        }
    }
    return s;
}

}  // namespace output

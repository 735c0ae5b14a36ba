#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

namespace ui {
class GridModel;
}

namespace output {

// What an export copies from a grid, taken at one moment: a refill of the grid during
// the export (a refresh tick) then changes nothing in the copy.
struct GridSnapshot {
    int rows = 0;
    int cols = 0;
    int fixedRows = 0;
    int fixedCols = 0;
    qint32 backColorFixed = 0;
    // The grid's picture is wider than high: the page is set up in landscape.
    bool landscape = false;
    std::vector<int> colWidths;
    std::vector<QString> texts;      // row by row
    std::vector<qint32> backColors;  // each cell's own colour, 0 when none

    static GridSnapshot of(const ui::GridModel& grid);

    const QString& text(int row, int col) const { return texts[index(row, col)]; }
    qint32 backColor(int row, int col) const { return backColors[index(row, col)]; }
    bool isFixed(int row, int col) const { return row < fixedRows || col < fixedCols; }

  private:
    size_t index(int row, int col) const {
        return static_cast<size_t>(row) * static_cast<size_t>(cols) + static_cast<size_t>(col);
    }
};

}  // namespace output

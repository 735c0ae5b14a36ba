#pragma once

#include <QPoint>
#include <QRect>
#include <vector>

class QPainter;

namespace ui {

class GridModel;

// A part of a grid to paint: rows rowFirst..rowLast and columns colFirst..colLast
// (inclusive), the cell (rowFirst, colFirst) with its top-left corner at origin, and
// nothing painted outside clip.
struct GridPaintRegion {
    int rowFirst = 0;
    int rowLast = -1;
    int colFirst = 0;
    int colLast = -1;
    QPoint origin;
    QRect clip;
};

struct GridPaintOptions {
    bool selection = false;  // highlight the selected cells
    bool focus = false;      // frame the current cell
    // Above 0: the cells' point-size fonts are taken at this many dots per inch, as the
    // grid measured them, whatever resolution the painter's device has (a picture of the
    // grid scaled onto a printer keeps its texts in proportion to its cells).
    double fontDpi = 0.0;
};

// Paints the cells of a region: background, picture, text (in the cell's font, colour,
// alignment and text style) and grid lines. A merged block is painted once, with the
// text and formatting of its first cell; when its first rows or columns lie before the
// region, its text is placed in the part that the region shows.
void paintGridRegion(QPainter& painter, const GridModel& model, const GridPaintRegion& region,
                     const GridPaintOptions& options);

// The regions of a scrolled view of the model's viewport size: the fixed corner, the fixed
// rows, the fixed columns and the scrolling cells, with only the rows and columns in view.
std::vector<GridPaintRegion> gridViewRegions(const GridModel& model);

}  // namespace ui

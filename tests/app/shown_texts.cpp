/*
 * Finds which texts of a grid's fixed rows and columns are shown whole. ShownHeaderCells paints
 * every region of the grid's view with a painter onto a device whose engine draws nothing and
 * records each text item, its box and the painter's clip in device pixels. For each header cell it
 * then gathers the pieces whose centre lies in the cell, joins them into lines and compares them,
 * blanks aside, with the cell's display text. CutHeaderCells turns each header cell not shown
 * whole into a line naming it, what it shows and its size.
 */
#include "shown_texts.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>
#include <algorithm>
#include <map>

#include "platform/ui/grid_model.h"
#include "platform/ui/grid_painter.h"

namespace {

// A piece of text the painter drew: its characters, the box of its glyph run (from its
// start to its advance, from its ascent to its descent) and the painter's clip then, both
// in the device's pixels.
struct DrawnPiece {
    QString text;
    QRectF box;
    // With no clip set on the painter, a box of 2e9 pixels around the origin, so the piece counts
    // as inside.
    QRectF clip;
};

// A paint engine that draws nothing and keeps every piece of text it is given, with the
// clip the painter applies to it.
class TextRecorder : public QPaintEngine {
  public:
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}

    // Everything but text is accepted and dropped, so the painter runs through the grid's painting
    // unchanged.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        QPainter* shown = painter();
        // clipBoundingRect is in the painter's logical coordinates, so the clip is mapped with the
        // same transform as the box.
        const QTransform toDevice = shown->combinedTransform();
        // From the baseline point p: e.g. p (10,20), ascent 9, descent 3, width 40 give a box from
        // (10,11) of 40x12, bottom 23.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(),
                         item.ascent() + item.descent());
        const QRectF clip =
            shown->hasClipping() ? shown->clipBoundingRect() : QRectF(-1e9, -1e9, 2e9, 2e9);
        pieces.push_back({item.text(), toDevice.mapRect(box), toDevice.mapRect(clip)});
    }
    Type type() const override { return QPaintEngine::User; }

    std::vector<DrawnPiece> pieces;
};

// A device of the view's size and resolution whose paint engine records the texts.
class TextRecordingDevice : public QPaintDevice {
  public:
    // The pixmap is never painted on; it only lends its metrics.
    explicit TextRecordingDevice(const QSize& size) : like_(size) {}

    // The engine is mutable because Qt asks for it through a const method.
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<DrawnPiece>& pieces() { return engine_.pieces; }

  protected:
    // Sizes and resolutions come from the pixmap; the pixel ratio is fixed at 1, so device pixels
    // are the view's pixels. Any other metric gives 0.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return like_.width();
            case PdmHeight:
                return like_.height();
            case PdmWidthMM:
                return like_.widthMM();
            case PdmHeightMM:
                return like_.heightMM();
            case PdmNumColors:
                return like_.colorCount();
            case PdmDepth:
                return like_.depth();
            case PdmDpiX:
                return like_.logicalDpiX();
            case PdmDpiY:
                return like_.logicalDpiY();
            case PdmPhysicalDpiX:
                return like_.physicalDpiX();
            case PdmPhysicalDpiY:
                return like_.physicalDpiY();
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    // The view paints into a pixmap of this size: the texts are laid out at its resolution.
    QPixmap like_;
    mutable TextRecorder engine_;
};

// Spaces and line breaks are dropped so that a text wrapped differently still compares equal.
QString withoutBlanks(QString text) {
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The pieces inside a cell joined into lines: pieces on one baseline left to right, lines
// top to bottom.
QString linesOf(std::vector<const DrawnPiece*> pieces) {
    // Pieces with equal box bottoms count as one line; with one font the bottom is the baseline
    // plus the descent.
    std::sort(pieces.begin(), pieces.end(), [](const DrawnPiece* a, const DrawnPiece* b) {
        return a->box.bottom() != b->box.bottom() ? a->box.bottom() < b->box.bottom()
                                                  : a->box.left() < b->box.left();
    });
    QString text;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // Bottoms 23, 23, 37 for pieces "ab", "c", "d" give "abc\nd"; bottoms are compared
        // exactly, so a half pixel apart makes a new line.
        if (i > 0 && pieces[i]->box.bottom() != pieces[i - 1]->box.bottom())
            text += QLatin1Char('\n');
        text += pieces[i]->text;
    }
    return text;
}

bool insideClip(const DrawnPiece& piece) {
    // Half a pixel either way allows for rounding in the mapped boxes.
    constexpr double kSlack = 0.5;
    return piece.box.left() >= piece.clip.left() - kSlack &&
           piece.box.right() <= piece.clip.right() + kSlack &&
           piece.box.top() >= piece.clip.top() - kSlack &&
           piece.box.bottom() <= piece.clip.bottom() + kSlack;
}

}  // namespace

QList<ShownCell> ShownHeaderCells(const ui::GridModel& grid) {
    // The device takes the viewport's size, so every region's origin lies inside it.
    TextRecordingDevice device(grid.viewportSize());
    const std::vector<ui::GridPaintRegion> regions = ui::gridViewRegions(grid);
    {
        // The painter ends with this block, before the pieces are read.
        QPainter painter(&device);
        ui::GridPaintOptions options;
        // Selection is painted only when the grid highlights it always, as the view would show it.
        options.selection = grid.highLight() == ui::flexHighlightAlways;
        for (const ui::GridPaintRegion& region : regions)
            ui::paintGridRegion(painter, grid, region, options);
    }
    QList<ShownCell> cells;
    for (const ui::GridPaintRegion& region : regions) {
        // A region is a header region when all its rows lie above the first scrolling row or all
        // its columns left of the first scrolling column.
        const bool header = region.rowLast < grid.fixedRows() || region.colLast < grid.fixedCols();
        if (!header)
            continue;
        for (int r = region.rowFirst; r <= region.rowLast; ++r) {
            for (int c = region.colFirst; c <= region.colLast; ++c) {
                const ui::GridBlock block = grid.mergedBlock(r, c);
                // Only the top-left cell of a merged block is taken, and only when its row and
                // column are visible and the whole block lies within this region.
                if (block.top != r || block.left != c || grid.rowHeightPx(r) == 0 ||
                    grid.colWidthPx(c) == 0 || block.bottom > region.rowLast ||
                    block.right > region.colLast)
                    continue;
                // Device pixels: the region's origin plus the cell's offset from the region's
                // first column and row, to the block's far edges minus one. E.g. origin x 0, first
                // column at 0, cell at 50, next column after the block at 120 give x 50 to 119.
                const QRect rect(
                    QPoint(region.origin.x() + grid.colLeftPx(c) - grid.colLeftPx(region.colFirst),
                           region.origin.y() + grid.rowTopPx(r) - grid.rowTopPx(region.rowFirst)),
                    QPoint(region.origin.x() + grid.colLeftPx(block.right + 1) -
                               grid.colLeftPx(region.colFirst) - 1,
                           region.origin.y() + grid.rowTopPx(block.bottom + 1) -
                               grid.rowTopPx(region.rowFirst) - 1));
                const QString text = grid.textMatrix(r, c);
                // Empty cells and cells not wholly inside the region's clip are left out.
                if (text.isEmpty() || !region.clip.contains(rect))
                    continue;
                std::vector<const DrawnPiece*> inCell;
                bool inside = true;
                for (const DrawnPiece& piece : device.pieces()) {
                    // A piece belongs to the cell that holds its centre, so a piece spilling over
                    // an edge still counts for one cell only.
                    if (rect.contains(piece.box.center().toPoint())) {
                        inCell.push_back(&piece);
                        // One piece reaching past its clip marks the whole cell as reaching out.
                        inside = inside && insideClip(piece);
                    }
                }
                ShownCell cell;
                cell.row = r;
                cell.col = c;
                cell.text = linesOf(inCell);
                cell.reachesOut = !inside;
                // A cell with no drawn pieces gets empty text and so, for non-blank display text,
                // is not whole.
                cell.whole =
                    inside && withoutBlanks(cell.text) == withoutBlanks(ui::gridDisplayText(text));
                cells << cell;
            }
        }
    }
    return cells;
}

QStringList CutHeaderCells(const ui::GridModel& grid) {
    QStringList cut;
    for (const ShownCell& cell : ShownHeaderCells(grid)) {
        if (cell.whole)
            continue;
        // E.g. "row 0, column 3: \"Monday\" shows \"Mon\" cut off at its room's edge in 40x18 px".
        cut << QStringLiteral("row %1, column %2: \"%3\" shows \"%4\"%5 in %6x%7 px")
                   .arg(cell.row)
                   .arg(cell.col)
                   .arg(ui::gridDisplayText(grid.textMatrix(cell.row, cell.col)))
                   .arg(cell.text)
                   .arg(cell.reachesOut ? QStringLiteral(" cut off at its room's edge") : QString())
                   .arg(grid.colWidthPx(cell.col))
                   .arg(grid.rowHeightPx(cell.row));
    }
    return cut;
}

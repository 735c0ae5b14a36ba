#include "platform/ui/grid_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/ui/grid_color.h"
#include "platform/ui/grid_model.h"

namespace ui {

namespace {

int qtAlignment(int alignment) {
    switch (alignment) {
        case flexAlignLeftTop:
            return Qt::AlignLeft | Qt::AlignTop;
        case flexAlignLeftBottom:
            return Qt::AlignLeft | Qt::AlignBottom;
        case flexAlignCenterTop:
            return Qt::AlignHCenter | Qt::AlignTop;
        case flexAlignCenterCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case flexAlignCenterBottom:
            return Qt::AlignHCenter | Qt::AlignBottom;
        case flexAlignRightTop:
            return Qt::AlignRight | Qt::AlignTop;
        case flexAlignRightCenter:
            return Qt::AlignRight | Qt::AlignVCenter;
        case flexAlignRightBottom:
            return Qt::AlignRight | Qt::AlignBottom;
        default:  // left-centre and general
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

bool intersects(const GridBlock& a, const GridBlock& b) {
    return a.top <= b.bottom && b.top <= a.bottom && a.left <= b.right && b.left <= a.right;
}

// Lines at the right and bottom edges of a cell; inset and raised lines add a line of
// the other shade at the left and top edges of its content.
void paintLines(QPainter& painter, const QRect& rect, int style, const QColor& color) {
    if (style == flexGridNone) {
        return;
    }
    const QColor light = Qt::white;
    const QColor farEdges = style == flexGridInset ? light : color;
    painter.setPen(farEdges);
    painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    if (style == flexGridFlat) {
        return;
    }
    painter.setPen(style == flexGridInset ? color : light);
    painter.drawLine(rect.left(), rect.top(), rect.right() - 1, rect.top());
    painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1);
}

void paintText(QPainter& painter, const QRect& area, const QString& text, const QFont& font,
               const QColor& color, int alignment, int textStyle, bool wordWrap) {
    const QRect rect =
        area.adjusted(kGridTextMarginX, kGridTextMarginY, -kGridTextMarginX, -kGridTextMarginY);
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const int flags = qtAlignment(alignment) | (wordWrap ? Qt::TextWordWrap : 0);
    painter.setFont(font);
    if (textStyle != flexTextFlat) {
        QColor shade;
        switch (textStyle) {
            case flexTextRaised:
                shade = Qt::darkGray;
                break;
            case flexTextRaisedLight:
                shade = Qt::lightGray;
                break;
            default:  // inset and inset light: a light copy below and right
                shade = Qt::white;
                break;
        }
        painter.setPen(shade);
        painter.drawText(rect.translated(1, 1), flags, text);
    }
    painter.setPen(color);
    painter.drawText(rect, flags, text);
}

}  // namespace

void paintGridRegion(QPainter& painter, const GridModel& model, const GridPaintRegion& region,
                     const GridPaintOptions& options) {
    if (region.rowLast < region.rowFirst || region.colLast < region.colFirst ||
        region.clip.isEmpty()) {
        return;
    }
    painter.save();
    painter.setClipRect(region.clip, Qt::IntersectClip);

    const int x0 = region.origin.x() - model.colLeftPx(region.colFirst);
    const int y0 = region.origin.y() - model.rowTopPx(region.rowFirst);
    const GridBlock selection = model.selection();
    const bool highlight = options.selection && !selection.isSingleCell();
    const bool focus = options.focus && model.focusRect() != flexFocusNone;
    const bool wordWrap = model.wordWrap();

    for (int r = region.rowFirst; r <= region.rowLast; ++r) {
        if (model.rowHeightPx(r) == 0) {
            continue;
        }
        for (int c = region.colFirst; c <= region.colLast; ++c) {
            if (model.colWidthPx(c) == 0) {
                continue;
            }
            const GridBlock block = model.mergedBlock(r, c);
            // A block is painted at the first of its cells that the region shows.
            const int firstRow = std::max(block.top, region.rowFirst);
            const int firstCol = std::max(block.left, region.colFirst);
            if (model.rowTopPx(r) != model.rowTopPx(firstRow) ||
                model.colLeftPx(c) != model.colLeftPx(firstCol)) {
                continue;
            }
            const QRect rect(
                QPoint(x0 + model.colLeftPx(block.left), y0 + model.rowTopPx(block.top)),
                QPoint(x0 + model.colLeftPx(block.right + 1) - 1,
                       y0 + model.rowTopPx(block.bottom + 1) - 1));
            const int row = block.top;
            const int col = block.left;
            const bool fixed = model.isFixedCell(row, col);
            const int lineStyle = fixed ? model.gridLinesFixed() : model.gridLines();
            const QRect content = lineStyle == flexGridNone ? rect : rect.adjusted(0, 0, -1, -1);
            const bool current = block.contains(model.row(), model.col());
            const bool selected = highlight && !fixed && !current && intersects(block, selection);

            painter.fillRect(content, colorFromVb(selected ? model.backColorSel()
                                                           : model.effectiveBackColor(row, col)));

            QRect shown = content;
            if (block.top < region.rowFirst) {
                shown.setTop(std::max(shown.top(), region.origin.y()));
            }
            if (block.left < region.colFirst) {
                shown.setLeft(std::max(shown.left(), region.origin.x()));
            }
            const QPixmap picture = model.picture(row, col);
            if (!picture.isNull()) {
                painter.save();
                painter.setClipRect(content, Qt::IntersectClip);
                const QSize size = picture.deviceIndependentSize().toSize();
                painter.drawPixmap(shown.left(), shown.top() + (shown.height() - size.height()) / 2,
                                   picture);
                painter.restore();
            }
            const QString text = gridDisplayText(model.textMatrix(row, col));
            if (!text.isEmpty()) {
                paintText(painter, shown, text, model.effectiveFont(row, col),
                          colorFromVb(selected ? model.foreColorSel()
                                               : model.effectiveForeColor(row, col)),
                          model.effectiveAlignment(row, col), model.effectiveTextStyle(row, col),
                          wordWrap);
            }
            paintLines(painter, rect, lineStyle,
                       colorFromVb(fixed ? model.gridColorFixed() : model.gridColor()));
            if (focus && current && !fixed) {
                QPen pen(colorFromVb(model.foreColor()));
                if (model.focusRect() == flexFocusLight) {
                    pen.setStyle(Qt::DotLine);
                    painter.setPen(pen);
                    painter.drawRect(content.adjusted(0, 0, -1, -1));
                } else {
                    pen.setWidth(2);
                    painter.setPen(pen);
                    painter.drawRect(content.adjusted(1, 1, -1, -1));
                }
            }
        }
    }
    painter.restore();
}

std::vector<GridPaintRegion> gridViewRegions(const GridModel& model) {
    const QSize viewport = model.viewportSize();
    const int fixedWidth = model.fixedWidthPx();
    const int fixedHeight = model.fixedHeightPx();
    const int lastRow = model.lastVisibleRow();
    const int lastCol = model.lastVisibleCol();
    const int width = viewport.width();
    const int height = viewport.height();
    std::vector<GridPaintRegion> regions;
    regions.push_back(GridPaintRegion{0, model.fixedRows() - 1, 0, model.fixedCols() - 1,
                                      QPoint(0, 0), QRect(0, 0, fixedWidth, fixedHeight)});
    regions.push_back(GridPaintRegion{0, model.fixedRows() - 1, model.leftCol(), lastCol,
                                      QPoint(fixedWidth, 0),
                                      QRect(fixedWidth, 0, width - fixedWidth, fixedHeight)});
    regions.push_back(GridPaintRegion{model.topRow(), lastRow, 0, model.fixedCols() - 1,
                                      QPoint(0, fixedHeight),
                                      QRect(0, fixedHeight, fixedWidth, height - fixedHeight)});
    regions.push_back(GridPaintRegion{
        model.topRow(), lastRow, model.leftCol(), lastCol, QPoint(fixedWidth, fixedHeight),
        QRect(fixedWidth, fixedHeight, width - fixedWidth, height - fixedHeight)});
    return regions;
}

}  // namespace ui

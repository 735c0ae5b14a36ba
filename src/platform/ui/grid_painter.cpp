#include "platform/ui/grid_painter.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>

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

// The grid lines of a paint, gathered by colour and drawn after every cell's content:
// far fewer pen changes than cell by cell (which a printer's page description notes one
// by one). Lines lie on cell edges that no other cell paints, so the picture is the same.
class GridLines {
  public:
    void add(const QColor& color, const QLine& line) {
        for (auto& [c, lines] : batches_) {
            if (c == color) {
                lines.append(line);
                return;
            }
        }
        batches_.push_back({color, {line}});
    }
    void draw(QPainter& painter) const {
        for (const auto& [color, lines] : batches_) {
            painter.setPen(color);
            painter.drawLines(lines);
        }
    }

  private:
    std::vector<std::pair<QColor, QList<QLine>>> batches_;
};

// Lines at the right and bottom edges of a cell; inset and raised lines add a line of
// the other shade at the left and top edges of its content.
void addCellLines(GridLines& out, const QRect& rect, int style, const QColor& color) {
    if (style == flexGridNone) {
        return;
    }
    const QColor light = Qt::white;
    const QColor farEdges = style == flexGridInset ? light : color;
    out.add(farEdges, QLine(rect.right(), rect.top(), rect.right(), rect.bottom()));
    out.add(farEdges, QLine(rect.left(), rect.bottom(), rect.right(), rect.bottom()));
    if (style == flexGridFlat) {
        return;
    }
    const QColor nearEdges = style == flexGridInset ? color : light;
    out.add(nearEdges, QLine(rect.left(), rect.top(), rect.right() - 1, rect.top()));
    out.add(nearEdges, QLine(rect.left(), rect.top(), rect.left(), rect.bottom() - 1));
}

// The font as the painter's device shows it at fontDpi dots per inch (0: as it is).
QFont fontAt(const QFont& font, double fontDpi) {
    if (!(fontDpi > 0.0) || font.pointSizeF() <= 0.0) {
        return font;
    }
    QFont sized(font);
    sized.setPixelSize(
        std::max(1, static_cast<int>(std::lround(font.pointSizeF() * fontDpi / 72.0))));
    return sized;
}

// The text to paint of a cell's text as the grid stores it (gridDisplayText), for a
// rectangle `height` pixels high. Of a top-aligned text only the part that can show: each
// of its lines takes at least one line of the rectangle (more when wrapped), so the lines
// after that many never show, and converting and laying them out would cost the painting
// of a cell that holds a year's hundreds of lines. The text is cut before it is converted,
// its line breaks counted as gridDisplayText converts them ("\r\n", and a "\r" or "\n"
// of its own). A text aligned otherwise is given whole.
QString shownText(const QString& text, int flags, int height, const QFontMetrics& metrics) {
    if ((flags & Qt::AlignTop) == 0) {
        return gridDisplayText(text);
    }
    const int lineHeight = std::max(1, std::min(metrics.height(), metrics.lineSpacing()));
    const int lines = height / lineHeight + 2;
    int breaks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') {
            continue;
        }
        if (++breaks == lines) {
            return gridDisplayText(text.left(i));
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            ++i;
        }
    }
    return gridDisplayText(text);
}

void paintText(QPainter& painter, const QRect& area, const QString& wholeText, const QFont& font,
               const QColor& color, int alignment, int textStyle, bool wordWrap) {
    const QRect rect =
        area.adjusted(kGridTextMarginX, kGridTextMarginY, -kGridTextMarginX, -kGridTextMarginY);
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const int flags = qtAlignment(alignment) | (wordWrap ? Qt::TextWordWrap : 0);
    // Setting an equal font or pen again still marks the painter's state as changed.
    if (painter.font() != font) {
        painter.setFont(font);
    }
    const QString text = shownText(wholeText, flags, rect.height(), painter.fontMetrics());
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
    if (painter.pen() != QPen(color)) {
        painter.setPen(color);
    }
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

    // The blocks the region shows, each once, in row and column order.
    struct Cell {
        QRect rect;     // the block with its lines
        QRect content;  // without the lines at its right and bottom edges
        QRect shown;    // the part of the content inside the region
        int row;
        int col;
        bool fixed;
        bool selected;
        bool current;
        int lineStyle;
        QColor back;
    };
    std::vector<Cell> cells;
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
            Cell cell;
            cell.rect =
                QRect(QPoint(x0 + model.colLeftPx(block.left), y0 + model.rowTopPx(block.top)),
                      QPoint(x0 + model.colLeftPx(block.right + 1) - 1,
                             y0 + model.rowTopPx(block.bottom + 1) - 1));
            cell.row = block.top;
            cell.col = block.left;
            cell.fixed = model.isFixedCell(cell.row, cell.col);
            cell.lineStyle = cell.fixed ? model.gridLinesFixed() : model.gridLines();
            cell.content =
                cell.lineStyle == flexGridNone ? cell.rect : cell.rect.adjusted(0, 0, -1, -1);
            cell.current = block.contains(model.row(), model.col());
            cell.selected =
                highlight && !cell.fixed && !cell.current && intersects(block, selection);
            cell.back = colorFromVb(cell.selected ? model.backColorSel()
                                                  : model.effectiveBackColor(cell.row, cell.col));
            cell.shown = cell.content;
            if (block.top < region.rowFirst) {
                cell.shown.setTop(std::max(cell.shown.top(), region.origin.y()));
            }
            if (block.left < region.colFirst) {
                cell.shown.setLeft(std::max(cell.shown.left(), region.origin.x()));
            }
            cells.push_back(cell);
        }
    }

    // The backgrounds: a run of blocks side by side in one colour is one rectangle; the
    // line pixels it covers between them are painted over by the lines below.
    for (size_t i = 0; i < cells.size();) {
        QRect run = cells[i].content;
        size_t next = i + 1;
        while (
            next < cells.size() && cells[next].back == cells[i].back &&
            cells[next].fixed == cells[i].fixed && cells[next].rect.top() == cells[i].rect.top() &&
            cells[next].rect.bottom() == cells[i].rect.bottom() &&
            cells[next].rect.left() == run.right() + 2 && cells[next].lineStyle != flexGridNone) {
            run.setRight(cells[next].content.right());
            ++next;
        }
        painter.fillRect(run, cells[i].back);
        i = next;
    }

    // Pictures and texts, each inside its block.
    for (const Cell& cell : cells) {
        const QPixmap picture = model.picture(cell.row, cell.col);
        if (!picture.isNull()) {
            painter.save();
            painter.setClipRect(cell.content, Qt::IntersectClip);
            const QSize size = picture.deviceIndependentSize().toSize();
            painter.drawPixmap(cell.shown.left(),
                               cell.shown.top() + (cell.shown.height() - size.height()) / 2,
                               picture);
            painter.restore();
        }
        const QString text = model.textMatrix(cell.row, cell.col);
        if (!text.isEmpty()) {
            paintText(painter, cell.shown, text,
                      fontAt(model.effectiveFont(cell.row, cell.col), options.fontDpi),
                      colorFromVb(cell.selected ? model.foreColorSel()
                                                : model.effectiveForeColor(cell.row, cell.col)),
                      model.effectiveAlignment(cell.row, cell.col),
                      model.effectiveTextStyle(cell.row, cell.col), wordWrap);
        }
    }

    // The lines, then the focus frame of the current cell.
    GridLines lines;
    QRect focusRect;
    for (const Cell& cell : cells) {
        addCellLines(lines, cell.rect, cell.lineStyle,
                     colorFromVb(cell.fixed ? model.gridColorFixed() : model.gridColor()));
        if (focus && cell.current && !cell.fixed) {
            focusRect = cell.content;
        }
    }
    lines.draw(painter);
    if (!focusRect.isNull()) {
        QPen pen(colorFromVb(model.foreColor()));
        if (model.focusRect() == flexFocusLight) {
            pen.setStyle(Qt::DotLine);
            painter.setPen(pen);
            painter.drawRect(focusRect.adjusted(0, 0, -1, -1));
        } else {
            pen.setWidth(2);
            painter.setPen(pen);
            painter.drawRect(focusRect.adjusted(1, 1, -1, -1));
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

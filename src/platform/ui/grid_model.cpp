/*
 * Holds the contents, formats and geometry of a grid apart from any widget: a row-major vector of
 * cell vectors, per-row and per-column info, and the current cell, selection and scroll position.
 * Setters validate with run-time errors 380 and 381, change state, then call changed(), which
 * emits the repaint and geometry signals at once or, while redraw is off, remembers that geometry
 * is owed. Pixel sizes and merged spans are caches, marked stale by the invalidate calls and
 * rebuilt lazily by ensureSizes and ensureMerges. Moving the current cell goes through moveTo,
 * which emits leaveCell, rowColChange, enterCell and selChange in that order.
 */
#include "platform/ui/grid_model.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <climits>

#include "platform/ui/grid_color.h"
#include "platform/vb/vb_error.h"

namespace ui {

namespace {

// Error numbers raised by the checks: 380 for a value outside a property's range, 381 for a row or
// column index that does not exist.
constexpr int kErrInvalidPropertyValue = 380;
constexpr int kErrSubscriptOutOfRange = 381;

[[noreturn]] void raiseOutOfRange() {
    throw vb::VbError(kErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
}

[[noreturn]] void raiseInvalidValue() {
    throw vb::VbError(kErrInvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// The largest number of rows or columns a grid takes.
constexpr int kMaxCount = 0x7FFFFF;

// Maps the leading mark of a FormatString heading to an alignment: < left, ^ centre, > right; -1
// means the heading has no mark and keeps its first character.
int alignmentOfMark(QChar mark) {
    if (mark == u'<') {
        return flexAlignLeftCenter;
    }
    if (mark == u'^') {
        return flexAlignCenterCenter;
    }
    if (mark == u'>') {
        return flexAlignRightCenter;
    }
    return -1;
}

}  // namespace

// Cells may hold line breaks as CR LF or as a lone CR; both become LF for drawing and measuring,
// so either form shows as two lines. Text without a CR comes back unchanged.
QString gridDisplayText(const QString& text) {
    if (!text.contains(u'\r')) {
        return text;
    }
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

// 0 for a colour and -1 for a flag mean not set, so the grid-wide value applies; the effective*
// methods resolve them.
void GridModel::Cell::resetFormat() {
    backColor = 0;
    foreColor = 0;
    bold = -1;
    italic = -1;
    underline = -1;
    strike = -1;
    textStyle = -1;
    alignment = -1;
}

// The colours start as system colours, so the grid follows the desktop palette until they are set.
GridModel::GridModel(QObject* parent)
    : QObject(parent),
      backColor_(vbcolor::kWindowBackground),
      backColorFixed_(vbcolor::kButtonFace),
      backColorSel_(vbcolor::kHighlight),
      backColorBkg_(vbcolor::kApplicationWorkspace),
      foreColor_(vbcolor::kWindowText),
      foreColorFixed_(vbcolor::kButtonText),
      foreColorSel_(vbcolor::kHighlightText),
      font_(QGuiApplication::font()) {
    // 8.25 points in the application's font family.
    font_.setPointSizeF(8.25);
    // Twips per pixel come from the primary screen's logical DPI: at 96 DPI, 1440 / 96 gives 15.
    // Without a screen, or with a zero DPI, the members keep their initial values.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screen->logicalDotsPerInchX() > 0 && screen->logicalDotsPerInchY() > 0) {
            twipsPerPixelX_ = 1440.0 / screen->logicalDotsPerInchX();
            twipsPerPixelY_ = 1440.0 / screen->logicalDotsPerInchY();
        }
    }
    // A new grid has two rows and two columns, the first of each fixed, with the current cell, the
    // selection end and the scroll origin all on cell (1, 1), the first scrolling one.
    resizeRows(2);
    resizeCols(2);
    fixedRows_ = 1;
    fixedCols_ = 1;
    row_ = rowSel_ = topRow_ = 1;
    col_ = colSel_ = leftCol_ = 1;
}

GridModel::~GridModel() = default;

// ---------------------------------------------------------------------------------
// Checks and helpers

void GridModel::checkRange(int value, int low, int high) {
    // Raises 380 for a value outside [low, high], both ends included.
    if (value < low || value > high) {
        raiseInvalidValue();
    }
}

void GridModel::checkRow(int row) const {
    // Raises 381 unless 0 <= row < rows(); an empty grid rejects every row.
    if (row < 0 || row >= rows()) {
        raiseOutOfRange();
    }
}

void GridModel::checkCol(int col) const {
    if (col < 0 || col >= cols()) {
        raiseOutOfRange();
    }
}

void GridModel::checkCell(int row, int col) const {
    checkRow(row);
    checkCol(col);
}

// Raises 381 when the current cell lies outside the grid, as it does once rows or columns have
// been set to 0.
void GridModel::checkCurrentCell() const {
    checkCell(row_, col_);
}

// The pointer points into cells_ and holds only until the next structural change.
const GridModel::Cell* GridModel::currentCell() const {
    checkCurrentCell();
    return &cellAt(row_, col_);
}

// Picture and tool tip live in a block allocated on first need; cells without them hold none.
GridModel::CellExtra* GridModel::extraFor(Cell& cell) {
    if (!cell.extra) {
        cell.extra = std::make_unique<CellExtra>();
    }
    return cell.extra.get();
}

// Applies f to the targets of a cell property: under the repeat fill style every cell of the
// selection, otherwise only the current cell. Raises 381 first when the current cell does not
// exist.
template <typename F>
void GridModel::forEachTarget(F f) {
    checkCurrentCell();
    if (fillStyle_ == flexFillRepeat) {
        const GridBlock sel = selection();
        for (int r = sel.top; r <= sel.bottom; ++r) {
            for (int c = sel.left; c <= sel.right; ++c) {
                f(cellAt(r, c));
            }
        }
    } else {
        f(cellAt(row_, col_));
    }
}

// With redraw on, a geometry change emits geometryNeeded before repaintNeeded. With redraw off
// only the geometry part is remembered, because setRedraw sends a repaint whenever redraw comes
// back on.
void GridModel::changed(bool geometry) {
    if (redraw_) {
        if (geometry) {
            emit geometryNeeded();
        }
        emit repaintNeeded();
    } else if (geometry) {
        pendingGeometry_ = true;
    }
}

// The next ensureSizes rebuilds the pixel caches.
void GridModel::invalidateSizes() {
    sizesValid_ = false;
}

// Twips to whole pixels, rounded: 1440 twips at 15 per pixel give 96.
int GridModel::toPxX(int twips) const {
    return qRound(twips / twipsPerPixelX_);
}

int GridModel::toPxY(int twips) const {
    return qRound(twips / twipsPerPixelY_);
}

// Builds the prefix sums rowTops_ and colLefts_ in pixels, each one entry longer than the rows or
// columns, so row r spans rowTops_[r] to rowTops_[r + 1]. Each size is rounded to pixels on its
// own before it is added, so an edge is the exact sum of the heights shown above it.
void GridModel::ensureSizes() const {
    if (sizesValid_) {
        return;
    }
    const int textPx = QFontMetrics(font_).height();
    // One line of the grid font, the top and bottom margins and one pixel for the grid line. Were
    // the margin 2, a 13-pixel line at 15 twips per pixel would give (13 + 4 + 1) * 15 = 270
    // twips.
    defaultRowHeightTwips_ = qRound((textPx + 2 * kGridTextMarginY + 1) * twipsPerPixelY_);
    rowTops_.resize(rowInfo_.size() + 1);
    rowTops_[0] = 0;
    for (size_t r = 0; r < rowInfo_.size(); ++r) {
        // A negative height stands for the default; an explicit 0 gives a hidden row of 0 px.
        const int twips = rowInfo_[r].height < 0 ? defaultRowHeightTwips_ : rowInfo_[r].height;
        rowTops_[r + 1] = rowTops_[r] + toPxY(twips);
    }
    colLefts_.resize(colInfo_.size() + 1);
    colLefts_[0] = 0;
    for (size_t c = 0; c < colInfo_.size(); ++c) {
        const int twips = colInfo_[c].width < 0 ? kGridDefaultColWidthTwips : colInfo_[c].width;
        colLefts_[c + 1] = colLefts_[c] + toPxX(twips);
    }
    sizesValid_ = true;
}

int GridModel::defaultRowHeightTwips() const {
    ensureSizes();
    return defaultRowHeightTwips_;
}

// ---------------------------------------------------------------------------------
// Structure

void GridModel::resizeRows(int count) {
    // Bumped by every change that can alter the texts or the cells they sit in.
    ++textChanges_;
    const size_t n = static_cast<size_t>(count);
    const size_t oldCount = cells_.size();
    // New rows get one cell per column; shrinking drops the last rows with their cells. Neither
    // clamps the current cell nor signals; the callers do that.
    cells_.resize(n);
    for (size_t r = oldCount; r < n; ++r) {
        cells_[r].resize(colInfo_.size());
    }
    rowInfo_.resize(n);
    invalidateSizes();
    invalidateMerges();
}

void GridModel::resizeCols(int count) {
    ++textChanges_;
    const size_t n = static_cast<size_t>(count);
    // Every row is widened or cut at its end, so all rows keep the same number of cells.
    for (auto& cells : cells_) {
        cells.resize(n);
    }
    colInfo_.resize(n);
    invalidateSizes();
    invalidateMerges();
}

// Raises 380 outside 0 to kMaxCount; setting the present count changes nothing and signals
// nothing. The fixed rows shrink with the grid, then the current cell and the scroll position are
// pulled back inside it.
void GridModel::setRows(int count) {
    checkRange(count, 0, kMaxCount);
    if (count == rows()) {
        return;
    }
    resizeRows(count);
    fixedRows_ = std::min(fixedRows_, count);
    clampCurrentCell();
    clampScroll();
    changed(true);
}

void GridModel::setCols(int count) {
    checkRange(count, 0, kMaxCount);
    if (count == cols()) {
        return;
    }
    resizeCols(count);
    fixedCols_ = std::min(fixedCols_, count);
    clampCurrentCell();
    clampScroll();
    changed(true);
}

// Asking for more fixed rows than exist adds rows, so a grid of 2 rows set to 3 fixed gets a third
// row and all are fixed; fewer fixed rows never remove rows.
void GridModel::setFixedRows(int count) {
    checkRange(count, 0, kMaxCount);
    if (count > rows()) {
        resizeRows(count);
    }
    fixedRows_ = count;
    invalidateMerges();
    clampScroll();
    changed(true);
}

void GridModel::setFixedCols(int count) {
    checkRange(count, 0, kMaxCount);
    if (count > cols()) {
        resizeCols(count);
    }
    fixedCols_ = count;
    invalidateMerges();
    clampScroll();
    changed(true);
}

// Parses column headings, then after a semicolon row headings, each list separated by '|'. Column
// headings set the column count, one fixed row and row 0's texts. Row headings set the row count,
// one fixed column and column 0's texts from row 1 down. For "<Name|>Sum;|A|B" the grid gets 2
// columns, "Name" aligned left and "Sum" right, and 3 rows with "A" and "B" in column 0.
void GridModel::setFormatString(const QString& format) {
    const int semicolon = format.indexOf(u';');
    const QString colPart = semicolon < 0 ? format : format.left(semicolon);
    const QString rowPart = semicolon < 0 ? QString() : format.mid(semicolon + 1);
    const QStringList colEntries = colPart.isEmpty() ? QStringList() : colPart.split(u'|');
    QStringList rowEntries = rowPart.isEmpty() ? QStringList() : rowPart.split(u'|');
    // A row part starting with '|' has an empty first entry for the corner cell; dropping it makes
    // the first entry name row 1.
    if (rowPart.startsWith(u'|')) {
        rowEntries.removeFirst();
    }
    const bool rowHeadings = !rowEntries.isEmpty();

    if (!colEntries.isEmpty()) {
        setCols(static_cast<int>(colEntries.size()));
    } else if (rowHeadings && cols() == 0) {
        setCols(1);
    }
    if (!colEntries.isEmpty()) {
        setFixedRows(1);
        const QFontMetrics metrics(font_);
        for (int c = 0; c < colEntries.size(); ++c) {
            QString heading = colEntries[c];
            // The mark sets the alignment of the whole column; a heading without one resets it to
            // -1, the general alignment.
            const int alignment = heading.isEmpty() ? -1 : alignmentOfMark(heading[0]);
            if (alignment >= 0) {
                heading.remove(0, 1);
            }
            colInfo_[static_cast<size_t>(c)].alignment = static_cast<qint8>(alignment);
            cellAt(0, c).text = heading;
            // A heading makes the column wide enough for its text, the margins and one pixel of
            // grid line, converted to twips; an empty heading leaves the default width.
            colInfo_[static_cast<size_t>(c)].width =
                heading.isEmpty()
                    ? -1
                    : qRound((metrics.horizontalAdvance(heading) + 2 * kGridTextMarginX + 1) *
                             twipsPerPixelX_);
        }
    }
    if (rowHeadings) {
        setRows(1 + static_cast<int>(rowEntries.size()));
        setFixedCols(1);
        for (int r = 0; r < rowEntries.size(); ++r) {
            QString heading = rowEntries[r];
            // Marks on row headings are removed but set no alignment.
            if (!heading.isEmpty() && alignmentOfMark(heading[0]) >= 0) {
                heading.remove(0, 1);
            }
            cellAt(r + 1, 0).text = heading;
        }
    } else {
        // Without row headings there is no fixed column, even if the grid had one before.
        fixedCols_ = 0;
    }
    // Kept as given, so reading it back gives the string that was set.
    formatString_ = format;
    ++textChanges_;
    invalidateSizes();
    invalidateMerges();
    clampCurrentCell();
    clampScroll();
    changed(true);
}

void GridModel::addItem(const QString& item, int index) {
    // A tab separates the texts of successive columns; parts past the last column are dropped, and
    // missing parts leave cells empty.
    addRow(item.split(u'\t'), index);
}

void GridModel::addRow(const QStringList& parts, int index) {
    // -1 appends; 0 to rows() inserts before that row, rows() being the same as appending;
    // anything else raises 381.
    if (index < -1 || index > rows()) {
        raiseOutOfRange();
    }
    const size_t at = static_cast<size_t>(index < 0 ? rows() : index);
    std::vector<Cell> cells(colInfo_.size());
    for (size_t c = 0; c < cells.size() && c < static_cast<size_t>(parts.size()); ++c) {
        cells[c].text = parts[static_cast<qsizetype>(c)];
    }
    cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(at), std::move(cells));
    ++textChanges_;
    // The new row has default info: default height, no data, no merge flag.
    rowInfo_.insert(rowInfo_.begin() + static_cast<std::ptrdiff_t>(at), RowInfo());
    invalidateSizes();
    invalidateMerges();
    // The current cell keeps its indexes, so a row inserted above it leaves it on different
    // contents.
    clampCurrentCell();
    clampScroll();
    changed(true);
}

void GridModel::removeItem(int index) {
    checkRow(index);
    // Fixed rows cannot be removed; this raises the invalid-procedure-call error instead of 381.
    if (index < fixedRows_) {
        throw vb::VbError(vb::kErrInvalidProcedureCall,
                          QStringLiteral("Cannot remove a fixed row"));
    }
    cells_.erase(cells_.begin() + index);
    ++textChanges_;
    rowInfo_.erase(rowInfo_.begin() + index);
    invalidateSizes();
    invalidateMerges();
    clampCurrentCell();
    clampScroll();
    changed(true);
}

// Empties the text, format, picture and tool tip of every cell but keeps the structure, the row
// and column info and the current cell; only a repaint is asked for.
void GridModel::clear() {
    for (auto& cells : cells_) {
        for (auto& cell : cells) {
            cell.text.clear();
            cell.resetFormat();
            cell.extra.reset();
        }
    }
    ++textChanges_;
    invalidateMerges();
    changed();
}

// ---------------------------------------------------------------------------------
// Texts

QString GridModel::textMatrix(int row, int col) const {
    checkCell(row, col);
    return cellAt(row, col).text;
}

// Writes one cell whatever the selection and fill style, unlike setText.
void GridModel::setTextMatrix(int row, int col, const QString& text) {
    checkCell(row, col);
    cellAt(row, col).text = text;
    ++textChanges_;
    invalidateMerges();
    changed();
}

// Raises 381 when the current cell does not exist, as in an empty grid.
QString GridModel::text() const {
    return currentCell()->text;
}

// Writes the current cell, or every selected cell under the repeat fill style.
void GridModel::setText(const QString& text) {
    forEachTarget([&](Cell& cell) { cell.text = text; });
    ++textChanges_;
    invalidateMerges();
    changed();
}

// ---------------------------------------------------------------------------------
// Cell formatting

void GridModel::setFillStyle(int style) {
    // Only stored; it takes effect through forEachTarget in the next cell-property setter.
    checkRange(style, flexFillSingle, flexFillRepeat);
    fillStyle_ = style;
}

// The stored value, where 0 means not set; effectiveBackColor gives the colour drawn.
qint32 GridModel::cellBackColor() const {
    return currentCell()->backColor;
}

qint32 GridModel::cellBackColorAt(int row, int col) const {
    checkCell(row, col);
    return cellAt(row, col).backColor;
}

// Setting 0 removes the cells' own colour, so they fall back to the grid's.
void GridModel::setCellBackColor(qint32 color) {
    forEachTarget([&](Cell& cell) { cell.backColor = color; });
    changed();
}

qint32 GridModel::cellForeColor() const {
    return currentCell()->foreColor;
}

void GridModel::setCellForeColor(qint32 color) {
    forEachTarget([&](Cell& cell) { cell.foreColor = color; });
    changed();
}

bool GridModel::cellFontBold() const {
    const Cell* cell = currentCell();
    // -1 in the cell means not set, so the grid font's bold shows through.
    return cell->bold < 0 ? font_.bold() : cell->bold != 0;
}

void GridModel::setCellFontBold(bool on) {
    forEachTarget([&](Cell& cell) { cell.bold = on ? 1 : 0; });
    changed();
}

bool GridModel::cellFontItalic() const {
    const Cell* cell = currentCell();
    return cell->italic < 0 ? font_.italic() : cell->italic != 0;
}

void GridModel::setCellFontItalic(bool on) {
    forEachTarget([&](Cell& cell) { cell.italic = on ? 1 : 0; });
    changed();
}

bool GridModel::cellFontUnderline() const {
    const Cell* cell = currentCell();
    return cell->underline < 0 ? font_.underline() : cell->underline != 0;
}

void GridModel::setCellFontUnderline(bool on) {
    forEachTarget([&](Cell& cell) { cell.underline = on ? 1 : 0; });
    changed();
}

bool GridModel::cellFontStrikeThrough() const {
    const Cell* cell = currentCell();
    return cell->strike < 0 ? font_.strikeOut() : cell->strike != 0;
}

void GridModel::setCellFontStrikeThrough(bool on) {
    forEachTarget([&](Cell& cell) { cell.strike = on ? 1 : 0; });
    changed();
}

// Raises 381 for a missing current cell; flat when the cell has no style of its own.
int GridModel::cellTextStyle() const {
    return effectiveTextStyle(row_, col_);
}

void GridModel::setCellTextStyle(int style) {
    checkRange(style, flexTextFlat, flexTextInsetLight);
    forEachTarget([&](Cell& cell) { cell.textStyle = static_cast<qint8>(style); });
    changed();
}

// The cell's own alignment, else its column's, else general.
int GridModel::cellAlignment() const {
    return effectiveAlignment(row_, col_);
}

void GridModel::setCellAlignment(int alignment) {
    checkRange(alignment, flexAlignLeftTop, flexAlignGeneral);
    forEachTarget([&](Cell& cell) { cell.alignment = static_cast<qint8>(alignment); });
    changed();
}

QPixmap GridModel::cellPicture() const {
    return picture(row_, col_);
}

void GridModel::setCellPicture(const QPixmap& picture) {
    forEachTarget([&](Cell& cell) {
        // A null picture creates no block on a cell without one; on a cell with a block it clears
        // the picture and keeps the block.
        if (!picture.isNull() || cell.extra) {
            extraFor(cell)->picture = picture;
        }
    });
    changed();
}

QString GridModel::cellToolTipText() const {
    return toolTipText(row_, col_);
}

// No changed() call, since a tool tip alters nothing drawn.
void GridModel::setCellToolTipText(const QString& text) {
    forEachTarget([&](Cell& cell) {
        if (!text.isEmpty() || cell.extra) {
            extraFor(cell)->toolTip = text;
        }
    });
}

// ---------------------------------------------------------------------------------
// Grid-wide properties

void GridModel::setBackColor(qint32 color) {
    // Grid-wide colours take no range check; any colour value or system colour is stored as given.
    backColor_ = color;
    changed();
}

void GridModel::setBackColorFixed(qint32 color) {
    backColorFixed_ = color;
    changed();
}

void GridModel::setBackColorSel(qint32 color) {
    backColorSel_ = color;
    changed();
}

void GridModel::setBackColorBkg(qint32 color) {
    backColorBkg_ = color;
    changed();
}

void GridModel::setForeColor(qint32 color) {
    foreColor_ = color;
    changed();
}

void GridModel::setForeColorFixed(qint32 color) {
    foreColorFixed_ = color;
    changed();
}

void GridModel::setForeColorSel(qint32 color) {
    foreColorSel_ = color;
    changed();
}

void GridModel::setGridColor(qint32 color) {
    gridColor_ = color;
    changed();
}

void GridModel::setGridColorFixed(qint32 color) {
    gridColorFixed_ = color;
    changed();
}

void GridModel::setGridLines(int style) {
    checkRange(style, flexGridNone, flexGridRaised);
    gridLines_ = style;
    changed();
}

void GridModel::setGridLinesFixed(int style) {
    checkRange(style, flexGridNone, flexGridRaised);
    gridLinesFixed_ = style;
    changed();
}

void GridModel::setWordWrap(bool on) {
    wordWrap_ = on;
    changed();
}

void GridModel::setHighLight(int mode) {
    checkRange(mode, flexHighlightNever, flexHighlightWithFocus);
    highLight_ = mode;
    changed();
}

void GridModel::setFocusRect(int mode) {
    checkRange(mode, flexFocusNone, flexFocusHeavy);
    focusRect_ = mode;
    changed();
}

void GridModel::setSelectionMode(int mode) {
    checkRange(mode, flexSelectionFree, flexSelectionByColumn);
    // Affects only later user selections; the present selection stays and nothing is redrawn.
    selectionMode_ = mode;
}

void GridModel::setAllowUserResizing(int mode) {
    checkRange(mode, flexResizeNone, flexResizeBoth);
    allowUserResizing_ = mode;
}

void GridModel::setScrollBars(int mode) {
    checkRange(mode, flexScrollBarNone, flexScrollBarBoth);
    scrollBars_ = mode;
    // Asks for a geometry pass as well as a repaint.
    changed(true);
}

void GridModel::setMousePointer(int pointer) {
    checkRange(pointer, vbDefault, vbSizeAll);
    // Signals only on a real change.
    if (pointer != mousePointer_) {
        mousePointer_ = pointer;
        emit mousePointerChanged();
    }
}

// The default row height depends on the font, so the pixel caches are rebuilt and the scroll
// position is clamped to the new limits.
void GridModel::setFont(const QFont& font) {
    font_ = font;
    invalidateSizes();
    clampScroll();
    changed(true);
}

void GridModel::setFontName(const QString& name) {
    QFont font = font_;
    font.setFamily(name);
    setFont(font);
}

void GridModel::setFontSize(double points) {
    // Written this way so that NaN is rejected along with 0 and negative sizes.
    if (!(points > 0.0)) {
        raiseInvalidValue();
    }
    QFont font = font_;
    font.setPointSizeF(points);
    setFont(font);
}

// Turning redraw back on emits the geometry pass owed from while it was off, then one repaint
// covering every change made meanwhile.
void GridModel::setRedraw(bool on) {
    if (on == redraw_) {
        return;
    }
    redraw_ = on;
    if (on) {
        if (pendingGeometry_) {
            pendingGeometry_ = false;
            emit geometryNeeded();
        }
        emit repaintNeeded();
    }
}

// Does nothing while redraw is off.
void GridModel::refresh() {
    if (redraw_) {
        emit repaintNeeded();
    }
}

// ---------------------------------------------------------------------------------
// Sizes

int GridModel::colWidth(int col) const {
    // A column without a width of its own reports the default in twips; the stored -1 never comes
    // out.
    checkCol(col);
    const int width = colInfo_[static_cast<size_t>(col)].width;
    return width < 0 ? kGridDefaultColWidthTwips : width;
}

void GridModel::setColWidth(int col, int twips) {
    checkCol(col);
    // -1 restores the default and 0 hides the column; anything below -1 raises 380.
    if (twips < -1) {
        raiseInvalidValue();
    }
    colInfo_[static_cast<size_t>(col)].width = twips;
    invalidateSizes();
    clampScroll();
    changed(true);
}

int GridModel::rowHeight(int row) const {
    checkRow(row);
    const int height = rowInfo_[static_cast<size_t>(row)].height;
    // The default height depends on the font and so is read through the size cache.
    return height < 0 ? defaultRowHeightTwips() : height;
}

void GridModel::setRowHeight(int row, int twips) {
    checkRow(row);
    if (twips < -1) {
        raiseInvalidValue();
    }
    rowInfo_[static_cast<size_t>(row)].height = twips;
    invalidateSizes();
    clampScroll();
    changed(true);
}

// A column without an alignment of its own reports general.
int GridModel::colAlignment(int col) const {
    checkCol(col);
    const int alignment = colInfo_[static_cast<size_t>(col)].alignment;
    return alignment < 0 ? flexAlignGeneral : alignment;
}

void GridModel::setColAlignment(int col, int alignment) {
    checkCol(col);
    checkRange(alignment, flexAlignLeftTop, flexAlignGeneral);
    colInfo_[static_cast<size_t>(col)].alignment = static_cast<qint8>(alignment);
    changed();
}

// col may equal cols(), giving the right edge of the last column. The result is the on-screen
// position after scrolling, converted from pixels back to twips, so rounding can make it differ
// from the sum of the widths.
int GridModel::colPos(int col) const {
    if (col < 0 || col > cols()) {
        raiseOutOfRange();
    }
    return qRound(colPosPx(col) * twipsPerPixelX_);
}

int GridModel::rowPos(int row) const {
    if (row < 0 || row > rows()) {
        raiseOutOfRange();
    }
    return qRound(rowPosPx(row) * twipsPerPixelY_);
}

int GridModel::cellLeft() const {
    checkCurrentCell();
    return colPos(col_);
}

int GridModel::cellTop() const {
    checkCurrentCell();
    return rowPos(row_);
}

// The rounded pixel width converted back: 1000 twips at 15 per pixel are 67 px, read back as 1005.
int GridModel::cellWidth() const {
    checkCurrentCell();
    return qRound(colWidthPx(col_) * twipsPerPixelX_);
}

int GridModel::cellHeight() const {
    checkCurrentCell();
    return qRound(rowHeightPx(row_) * twipsPerPixelY_);
}

// The height the text needs when wrapped at the column's inner width, with the same margins as a
// row; 0 for an empty cell. The width is at least 1 px, so a hidden column still gives a height.
int GridModel::cellTextHeightTwips(int row, int col) const {
    checkCell(row, col);
    const QString shown = gridDisplayText(cellAt(row, col).text);
    if (shown.isEmpty()) {
        return 0;
    }
    const int width = std::max(colWidthPx(col) - 2 * kGridTextMarginX - 1, 1);
    const QFontMetrics metrics(effectiveFont(row, col));
    // The very tall rectangle leaves the height free, so only the wrap width shapes the layout.
    const QRect needed = metrics.boundingRect(
        QRect(0, 0, width, INT_MAX / 2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, shown);
    return qRound((needed.height() + 2 * kGridTextMarginY + 1) * twipsPerPixelY_);
}

// The unwrapped width of the text plus margins and the grid line, in twips; 0 for an empty cell.
int GridModel::cellTextWidthTwips(int row, int col) const {
    checkCell(row, col);
    const QString shown = gridDisplayText(cellAt(row, col).text);
    if (shown.isEmpty()) {
        return 0;
    }
    const QFontMetrics metrics(effectiveFont(row, col));
    return qRound((metrics.horizontalAdvance(shown) + 2 * kGridTextMarginX + 1) * twipsPerPixelX_);
}

// Replaces the factors taken from the screen; rejects 0, negative values and NaN.
void GridModel::setTwipsPerPixel(double x, double y) {
    if (!(x > 0.0) || !(y > 0.0)) {
        raiseInvalidValue();
    }
    twipsPerPixelX_ = x;
    twipsPerPixelY_ = y;
    invalidateSizes();
    clampScroll();
    changed(true);
}

// ---------------------------------------------------------------------------------
// Current cell and selection

void GridModel::moveTo(int row, int col, int rowSel, int colSel) {
    // When neither the cell nor the selection end moves, nothing changes and nothing is emitted.
    const bool cellMoved = row != row_ || col != col_;
    if (!cellMoved && rowSel == rowSel_ && colSel == colSel_) {
        return;
    }
    if (cellMoved) {
        // leaveCell fires while row_ and col_ still name the old cell; rowColChange and enterCell
        // fire after both are updated; selChange fires on every move, including one of the
        // selection end alone.
        emit leaveCell();
    }
    row_ = row;
    col_ = col;
    rowSel_ = rowSel;
    colSel_ = colSel;
    if (cellMoved) {
        emit rowColChange();
        emit enterCell();
    }
    emit selChange();
    changed();
}

// Pulls the current cell and the selection end inside the grid; with 0 rows they go to row 0,
// which then does not exist. Signals only if something moved.
void GridModel::clampCurrentCell() {
    const int lastRow = std::max(rows() - 1, 0);
    const int lastCol = std::max(cols() - 1, 0);
    moveTo(std::clamp(row_, 0, lastRow), std::clamp(col_, 0, lastCol),
           std::clamp(rowSel_, 0, lastRow), std::clamp(colSel_, 0, lastCol));
}

// Setting the row or column collapses the selection onto the new current cell; setRowSel and
// setColSel move only the selection end.
void GridModel::setRow(int row) {
    checkRow(row);
    moveTo(row, col_, row, col_);
}

void GridModel::setCol(int col) {
    checkCol(col);
    moveTo(row_, col, row_, col);
}

void GridModel::setRowSel(int row) {
    checkRow(row);
    moveTo(row_, col_, row, colSel_);
}

void GridModel::setColSel(int col) {
    checkCol(col);
    moveTo(row_, col_, rowSel_, col);
}

// The rectangle spanned by the current cell and the selection end in either order: current (5, 2)
// and end (3, 4) give rows 3 to 5 and columns 2 to 4.
GridBlock GridModel::selection() const {
    return GridBlock{std::min(row_, rowSel_), std::min(col_, colSel_), std::max(row_, rowSel_),
                     std::max(col_, colSel_)};
}

// Stores without checks, so callers pass clamped values; scroll is emitted after the repaint
// request.
void GridModel::setScroll(int topRow, int leftCol) {
    if (topRow == topRow_ && leftCol == leftCol_) {
        return;
    }
    topRow_ = topRow;
    leftCol_ = leftCol;
    changed(true);
    emit scroll();
}

namespace {

// A top row or left column kept between the first scrolling one and the last one that
// may be on top, and always one that exists: without scrolling rows it is the last
// fixed one (0 for an empty grid).
int clampToScrolling(int index, int fixed, int maxFirst, int count) {
    // With 10 rows, 1 fixed and maxFirst 7, index 0 becomes 1 and index 9 becomes 7. With 1 row
    // that is fixed, high is min(1, 0) = 0 and the index becomes 0.
    const int last = std::max(count - 1, 0);
    const int high = std::min(std::max(maxFirst, fixed), last);
    return std::clamp(index, std::min(fixed, high), high);
}

}  // namespace

void GridModel::clampScroll() {
    // The unscrolled state needs no check, which saves maxTopRow's walk over the rows.
    if (topRow_ == fixedRows_ && leftCol_ == fixedCols_ && topRow_ < rows() && leftCol_ < cols()) {
        return;  // not scrolled, on existing cells: always within the limits
    }
    setScroll(clampToScrolling(topRow_, fixedRows_, maxTopRow(), rows()),
              clampToScrolling(leftCol_, fixedCols_, maxLeftCol(), cols()));
}

// Raises 381 for a missing row; an existing row that may not be on top is pulled back quietly, a
// fixed row to the first scrolling one.
void GridModel::setTopRow(int row) {
    checkRow(row);
    setScroll(clampToScrolling(row, fixedRows_, maxTopRow(), rows()), leftCol_);
}

void GridModel::setLeftCol(int col) {
    checkCol(col);
    setScroll(topRow_, clampToScrolling(col, fixedCols_, maxLeftCol(), cols()));
}

// Stored without a check or a signal.
void GridModel::setMouseCell(int row, int col) {
    mouseRow_ = row;
    mouseCol_ = col;
}

// ---------------------------------------------------------------------------------
// Data

qint32 GridModel::colData(int col) const {
    checkCol(col);
    return colInfo_[static_cast<size_t>(col)].data;
}

// Column and row data sit in the column and row info, so clear() leaves them.
void GridModel::setColData(int col, qint32 value) {
    checkCol(col);
    colInfo_[static_cast<size_t>(col)].data = value;
}

qint32 GridModel::rowData(int row) const {
    checkRow(row);
    return rowInfo_[static_cast<size_t>(row)].data;
}

void GridModel::setRowData(int row, qint32 value) {
    checkRow(row);
    rowInfo_[static_cast<size_t>(row)].data = value;
}

// ---------------------------------------------------------------------------------
// Merging

void GridModel::setMergeCells(int mode) {
    // Setting the present mode changes nothing; any other mode discards the cached spans.
    checkRange(mode, flexMergeNever, flexMergeRestrictAll);
    if (mode == mergeCells_) {
        return;
    }
    mergeCells_ = mode;
    invalidateMerges();
    changed();
}

bool GridModel::mergeRow(int row) const {
    checkRow(row);
    return rowInfo_[static_cast<size_t>(row)].merge;
}

void GridModel::setMergeRow(int row, bool on) {
    checkRow(row);
    rowInfo_[static_cast<size_t>(row)].merge = on;
    invalidateMerges();
    changed();
}

bool GridModel::mergeCol(int col) const {
    checkCol(col);
    return colInfo_[static_cast<size_t>(col)].merge;
}

void GridModel::setMergeCol(int col, bool on) {
    checkCol(col);
    colInfo_[static_cast<size_t>(col)].merge = on;
    invalidateMerges();
    changed();
}

// One pass over the rows that merge and one over the columns that merge: each run of
// equal texts is found by walking forward from its first cell.
void GridModel::ensureMerges() const {
    if (mergesValid_) {
        return;
    }
    const int nRows = rows();
    const int nCols = cols();
    // One span per cell, row-major; a default span has dir 0, not merged.
    merges_.assign(static_cast<size_t>(nRows) * static_cast<size_t>(nCols), MergeSpan());
    auto spanAt = [&](int r, int c) -> MergeSpan& {
        return merges_[static_cast<size_t>(r) * static_cast<size_t>(nCols) +
                       static_cast<size_t>(c)];
    };
    // Rows first: in a row flagged for merging, a run of equal non-empty texts in neighbouring
    // cells becomes one span with dir 1. A run never crosses from the fixed columns into the
    // scrolling ones.
    if (mergeCells_ != flexMergeNever) {
        for (int r = 0; r < nRows; ++r) {
            if (!rowInfo_[static_cast<size_t>(r)].merge) {
                continue;
            }
            int c = 0;
            while (c < nCols) {
                const QString& text = cellAt(r, c).text;
                // The zone ends at fixedCols_ for a fixed cell, otherwise at the end of the row.
                const int zoneEnd = c < fixedCols_ ? fixedCols_ : nCols;
                int end = c;
                if (!text.isEmpty()) {
                    while (end + 1 < zoneEnd && cellAt(r, end + 1).text == text) {
                        ++end;
                    }
                }
                // A run of one cell (end == c) is left unmerged.
                for (int k = c; end > c && k <= end; ++k) {
                    spanAt(r, k) = MergeSpan{c, end, 1};
                }
                c = end + 1;
            }
        }
        // Columns second: cells already in a row span are skipped and end a vertical run, so
        // horizontal spans take precedence. Texts A, A, B, B in a flagged column with no fixed
        // rows become two spans with dir 2, rows 0 to 1 and 2 to 3.
        for (int c = 0; c < nCols; ++c) {
            if (!colInfo_[static_cast<size_t>(c)].merge) {
                continue;
            }
            int r = 0;
            while (r < nRows) {
                const QString& text = cellAt(r, c).text;
                if (text.isEmpty() || spanAt(r, c).dir != 0) {
                    ++r;
                    continue;
                }
                // As with columns, a run stops at the boundary between fixed and scrolling rows.
                const int zoneEnd = r < fixedRows_ ? fixedRows_ : nRows;
                int end = r;
                while (end + 1 < zoneEnd && spanAt(end + 1, c).dir == 0 &&
                       cellAt(end + 1, c).text == text) {
                    ++end;
                }
                for (int k = r; end > r && k <= end; ++k) {
                    spanAt(k, c) = MergeSpan{r, end, 2};
                }
                r = end + 1;
            }
        }
    }
    mergesValid_ = true;
}

// Without merging every cell is its own block and no cache is built; otherwise the span's dir
// chooses a horizontal block (1) or a vertical one (2).
GridBlock GridModel::mergedBlock(int row, int col) const {
    checkCell(row, col);
    if (mergeCells_ == flexMergeNever) {
        return GridBlock{row, col, row, col};
    }
    ensureMerges();
    const MergeSpan& span =
        merges_[static_cast<size_t>(row) * static_cast<size_t>(cols()) + static_cast<size_t>(col)];
    switch (span.dir) {
        case 1:
            return GridBlock{row, span.first, row, span.last};
        case 2:
            return GridBlock{span.first, col, span.last, col};
        default:
            return GridBlock{row, col, row, col};
    }
}

// ---------------------------------------------------------------------------------
// Appearance of a cell

qint32 GridModel::effectiveBackColor(int row, int col) const {
    checkCell(row, col);
    const qint32 own = cellAt(row, col).backColor;
    // 0 means no colour of its own; a fixed cell then takes the fixed colour, any other the
    // grid's.
    if (own != 0) {
        return own;
    }
    return isFixedCell(row, col) ? backColorFixed_ : backColor_;
}

qint32 GridModel::effectiveForeColor(int row, int col) const {
    checkCell(row, col);
    const qint32 own = cellAt(row, col).foreColor;
    if (own != 0) {
        return own;
    }
    return isFixedCell(row, col) ? foreColorFixed_ : foreColor_;
}

// Starts from the grid font and overrides only the flags the cell sets.
QFont GridModel::effectiveFont(int row, int col) const {
    checkCell(row, col);
    const Cell& cell = cellAt(row, col);
    QFont font = font_;
    if (cell.bold >= 0) {
        font.setBold(cell.bold != 0);
    }
    if (cell.italic >= 0) {
        font.setItalic(cell.italic != 0);
    }
    if (cell.underline >= 0) {
        font.setUnderline(cell.underline != 0);
    }
    if (cell.strike >= 0) {
        font.setStrikeOut(cell.strike != 0);
    }
    return font;
}

int GridModel::effectiveAlignment(int row, int col) const {
    checkCell(row, col);
    const int own = cellAt(row, col).alignment;
    if (own >= 0) {
        return own;
    }
    const int ofColumn = colInfo_[static_cast<size_t>(col)].alignment;
    return ofColumn >= 0 ? ofColumn : flexAlignGeneral;
}

// Unlike alignment, a text style has no column default.
int GridModel::effectiveTextStyle(int row, int col) const {
    checkCell(row, col);
    const int own = cellAt(row, col).textStyle;
    return own >= 0 ? own : flexTextFlat;
}

QPixmap GridModel::picture(int row, int col) const {
    checkCell(row, col);
    const Cell& cell = cellAt(row, col);
    // A cell without the extra block gives a null picture or an empty tip.
    return cell.extra ? cell.extra->picture : QPixmap();
}

QString GridModel::toolTipText(int row, int col) const {
    checkCell(row, col);
    const Cell& cell = cellAt(row, col);
    return cell.extra ? cell.extra->toolTip : QString();
}

// ---------------------------------------------------------------------------------
// Pixel geometry

int GridModel::colWidthPx(int col) const {
    checkCol(col);
    ensureSizes();
    // The width from the prefix sums; 0 for a hidden column.
    return colLefts_[static_cast<size_t>(col) + 1] - colLefts_[static_cast<size_t>(col)];
}

int GridModel::rowHeightPx(int row) const {
    checkRow(row);
    ensureSizes();
    return rowTops_[static_cast<size_t>(row) + 1] - rowTops_[static_cast<size_t>(row)];
}

int GridModel::colLeftPx(int col) const {
    ensureSizes();
    // The index is clamped into 0 to cols(), so cols() gives the total width and an out-of-range
    // index gives an edge instead of raising.
    return colLefts_[static_cast<size_t>(std::clamp(col, 0, cols()))];
}

int GridModel::rowTopPx(int row) const {
    ensureSizes();
    return rowTops_[static_cast<size_t>(std::clamp(row, 0, rows()))];
}

// Fixed columns sit at their own offsets; scrolling ones start after the fixed area, shifted left
// by the columns scrolled off. With a fixed width of 80, leftCol_ on a column whose left is 300, a
// column at 380 is drawn at 80 + 380 - 300 = 160.
int GridModel::colPosPx(int col) const {
    if (col < fixedCols_) {
        return colLeftPx(col);
    }
    return fixedWidthPx() + colLeftPx(col) - colLeftPx(leftCol_);
}

int GridModel::rowPosPx(int row) const {
    if (row < fixedRows_) {
        return rowTopPx(row);
    }
    return fixedHeightPx() + rowTopPx(row) - rowTopPx(topRow_);
}

namespace {

// The index i in [low, high) with edges[i] <= target < edges[i + 1], or -1; rows or
// columns of size 0 are never found.
int findEdge(const std::vector<int>& edges, int low, int high, int target) {
    // A target before the range, at its far edge or beyond gives -1, which also keeps upper_bound
    // inside the range.
    if (low >= high || target < edges[static_cast<size_t>(low)] ||
        target >= edges[static_cast<size_t>(high)]) {
        return -1;
    }
    const auto begin = edges.begin() + low;
    const auto end = edges.begin() + high + 1;
    // upper_bound finds the first edge past the target, and the one before it is the row's top;
    // equal edges of a 0 px row are passed over. Edges 0, 20, 20, 40 and target 20 give index 2,
    // not 1.
    return static_cast<int>(std::upper_bound(begin, end, target) - edges.begin()) - 1;
}

}  // namespace

// The fixed band is searched as is, the scrolling part after mapping y back to unscrolled
// coordinates; -1 for a negative y or one below the last row.
int GridModel::rowAtPx(int y) const {
    ensureSizes();
    if (y < 0) {
        return -1;
    }
    const int fixedHeight = fixedHeightPx();
    if (y < fixedHeight) {
        return findEdge(rowTops_, 0, fixedRows_, y);
    }
    return findEdge(rowTops_, topRow_, rows(), y - fixedHeight + rowTopPx(topRow_));
}

int GridModel::colAtPx(int x) const {
    ensureSizes();
    if (x < 0) {
        return -1;
    }
    const int fixedWidth = fixedWidthPx();
    if (x < fixedWidth) {
        return findEdge(colLefts_, 0, fixedCols_, x);
    }
    return findEdge(colLefts_, leftCol_, cols(), x - fixedWidth + colLeftPx(leftCol_));
}

// A new viewport can change how far the grid may scroll, so the position is clamped again.
void GridModel::setViewportSize(const QSize& size) {
    if (size == viewportSize_) {
        return;
    }
    viewportSize_ = size;
    clampScroll();
    changed(true);
}

// The last row that may be on top: walks up from the last row while the rows from top - 1 to the
// end still fit below the fixed rows. Without scrolling rows it is fixedRows_, and before the
// widget has a height any row may be on top. With 100 px of room, 10 rows of 30 px and 1 fixed,
// rows 7 to 9 take 90 px and adding row 6 gives 120, so 7.
int GridModel::maxTopRow() const {
    if (rows() <= fixedRows_) {
        return fixedRows_;
    }
    if (viewportSize_.height() <= 0) {
        return rows() - 1;
    }
    const int room = viewportSize_.height() - fixedHeightPx();
    const int bottom = totalHeightPx();
    int top = rows() - 1;
    while (top - 1 >= fixedRows_ && bottom - rowTopPx(top - 1) <= room) {
        --top;
    }
    return top;
}

int GridModel::maxLeftCol() const {
    if (cols() <= fixedCols_) {
        return fixedCols_;
    }
    if (viewportSize_.width() <= 0) {
        return cols() - 1;
    }
    const int room = viewportSize_.width() - fixedWidthPx();
    const int right = totalWidthPx();
    int left = cols() - 1;
    while (left - 1 >= fixedCols_ && right - colLeftPx(left - 1) <= room) {
        --left;
    }
    return left;
}

// Rows count while their top lies above the bottom of the view, so a row cut off at the bottom is
// included; with no viewport or no scrolling rows the last row is given.
int GridModel::lastVisibleRow() const {
    if (viewportSize_.height() <= 0 || rows() <= fixedRows_) {
        return rows() - 1;
    }
    const int limit = rowTopPx(topRow_) + viewportSize_.height() - fixedHeightPx();
    int last = topRow_;
    while (last + 1 < rows() && rowTopPx(last + 1) < limit) {
        ++last;
    }
    return last;
}

int GridModel::lastVisibleCol() const {
    if (viewportSize_.width() <= 0 || cols() <= fixedCols_) {
        return cols() - 1;
    }
    const int limit = colLeftPx(leftCol_) + viewportSize_.width() - fixedWidthPx();
    int last = leftCol_;
    while (last + 1 < cols() && colLeftPx(last + 1) < limit) {
        ++last;
    }
    return last;
}

// ---------------------------------------------------------------------------------
// What the user does

void GridModel::applySelectionMode(int& row, int& col, int& rowSel, int& colSel) const {
    // By row, the selection spans all scrolling columns, from the first to the last; by column,
    // the same holds for rows. Free selection is left as asked.
    if (selectionMode_ == flexSelectionByRow) {
        col = fixedCols_;
        colSel = cols() - 1;
    } else if (selectionMode_ == flexSelectionByColumn) {
        row = fixedRows_;
        rowSel = rows() - 1;
    }
}

// Clicks outside the grid or on a fixed cell are ignored; when extending, the current cell stays
// as the anchor and only the selection end moves.
void GridModel::userSelectCell(int row, int col, bool extend) {
    if (row < 0 || col < 0 || row >= rows() || col >= cols() || isFixedCell(row, col)) {
        return;
    }
    int newRow = extend ? row_ : row;
    int newCol = extend ? col_ : col;
    int newRowSel = row;
    int newColSel = col;
    applySelectionMode(newRow, newCol, newRowSel, newColSel);
    moveTo(newRow, newCol, newRowSel, newColSel);
}

// The end is clamped into the scrolling area; a negative row or column keeps that coordinate of
// the present selection end.
void GridModel::userExtendTo(int row, int col) {
    if (rows() <= fixedRows_ || cols() <= fixedCols_) {
        return;
    }
    int newRow = row_;
    int newCol = col_;
    int newRowSel = row < 0 ? rowSel_ : std::clamp(row, fixedRows_, rows() - 1);
    int newColSel = col < 0 ? colSel_ : std::clamp(col, fixedCols_, cols() - 1);
    applySelectionMode(newRow, newCol, newRowSel, newColSel);
    moveTo(newRow, newCol, newRowSel, newColSel);
}

namespace {

// The next index from `from` in steps of `step` whose size is above 0, or `from` itself.
template <typename SizeOf>
int stepVisible(int from, int step, int low, int high, SizeOf sizeOf) {
    // Hidden rows and columns of 0 px are stepped over; when no visible one is left in that
    // direction the index stays, so Left on the first visible column does nothing.
    for (int i = from + step; i >= low && i <= high; i += step) {
        if (sizeOf(i) > 0) {
            return i;
        }
    }
    return from;
}

}  // namespace

void GridModel::userMove(Move move, bool extend) {
    // Without a scrolling cell there is nowhere to move.
    if (rows() <= fixedRows_ || cols() <= fixedCols_) {
        return;
    }
    const int firstRow = fixedRows_;
    const int lastRow = rows() - 1;
    const int firstCol = fixedCols_;
    const int lastCol = cols() - 1;
    auto rowSize = [this](int r) { return rowHeightPx(r); };
    auto colSize = [this](int c) { return colWidthPx(c); };
    // Extending moves from the selection end, otherwise from the current cell, clamped into the
    // scrolling area.
    int r = std::clamp(extend ? rowSel_ : row_, firstRow, lastRow);
    int c = std::clamp(extend ? colSel_ : col_, firstCol, lastCol);
    // A page is the number of rows shown below the top row, at least 1; page moves do not skip
    // hidden rows.
    const int page = std::max(lastVisibleRow() - topRow_, 1);
    switch (move) {
        case Move::Left:
            c = stepVisible(c, -1, firstCol, lastCol, colSize);
            break;
        case Move::Right:
            c = stepVisible(c, 1, firstCol, lastCol, colSize);
            break;
        case Move::Up:
            r = stepVisible(r, -1, firstRow, lastRow, rowSize);
            break;
        case Move::Down:
            r = stepVisible(r, 1, firstRow, lastRow, rowSize);
            break;
        case Move::PageUp:
            r = std::max(r - page, firstRow);
            break;
        case Move::PageDown:
            r = std::min(r + page, lastRow);
            break;
        case Move::Home:
            // Starting just outside the range makes stepVisible give the first visible column, and
            // lastCol + 1 below gives the last.
            c = stepVisible(firstCol - 1, 1, firstCol, lastCol, colSize);
            break;
        case Move::End:
            c = stepVisible(lastCol + 1, -1, firstCol, lastCol, colSize);
            break;
        case Move::First:
            r = stepVisible(firstRow - 1, 1, firstRow, lastRow, rowSize);
            c = stepVisible(firstCol - 1, 1, firstCol, lastCol, colSize);
            break;
        case Move::Last:
            r = stepVisible(lastRow + 1, -1, firstRow, lastRow, rowSize);
            c = stepVisible(lastCol + 1, -1, firstCol, lastCol, colSize);
            break;
    }
    // When extending only the end moves, and the view follows the end, not the anchor.
    int newRow = extend ? row_ : r;
    int newCol = extend ? col_ : c;
    int newRowSel = r;
    int newColSel = c;
    applySelectionMode(newRow, newCol, newRowSel, newColSel);
    moveTo(newRow, newCol, newRowSel, newColSel);
    ensureVisible(r, c);
}

// Scrolls as little as needed: a cell above or left of the view becomes the top or left one, and
// for a cell below or right the top row moves down until the cell's far edge fits. Fixed rows and
// columns need no scrolling, and nothing happens before the widget reports a size.
void GridModel::ensureVisible(int row, int col) {
    checkCell(row, col);
    if (viewportSize_.isEmpty()) {
        return;
    }
    int top = topRow_;
    if (row >= fixedRows_) {
        const int room = viewportSize_.height() - fixedHeightPx();
        if (row < top) {
            top = row;
        } else {
            // With 100 px of room, rows of 30 px, top 1 and row 5, rows 1 to 5 take 150 px, so top
            // goes to 2 (120 px), then to 3 (90 px).
            while (top < row && rowTopPx(row + 1) - rowTopPx(top) > room) {
                ++top;
            }
        }
    }
    int left = leftCol_;
    if (col >= fixedCols_) {
        const int room = viewportSize_.width() - fixedWidthPx();
        if (col < left) {
            left = col;
        } else {
            while (left < col && colLeftPx(col + 1) - colLeftPx(left) > room) {
                ++left;
            }
        }
    }
    // Clamped like any other scroll position, so a cell in the last rows leaves the top at
    // maxTopRow.
    setScroll(clampToScrolling(top, fixedRows_, maxTopRow(), rows()),
              clampToScrolling(left, fixedCols_, maxLeftCol(), cols()));
}

}  // namespace ui

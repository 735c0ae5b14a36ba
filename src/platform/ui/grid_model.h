#pragma once

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace ui {

// Room between a cell's edges and its text, in pixels.
inline constexpr int kGridTextMarginX = 3;
inline constexpr int kGridTextMarginY = 1;
// Width of a column whose width was never set.
inline constexpr int kGridDefaultColWidthTwips = 960;

// A cell text as it is shown: CR LF and a lone CR or LF each break the line.
QString gridDisplayText(const QString& text);

// Property values of the grid, numbered as the program's code writes them.
enum GridAlignment : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,  // shown left and vertically centred
};
enum GridFillStyle : int { flexFillSingle = 0, flexFillRepeat = 1 };
enum GridMergeMode : int {
    flexMergeNever = 0,
    flexMergeFree = 1,
    flexMergeRestrictRows = 2,
    flexMergeRestrictColumns = 3,
    flexMergeRestrictAll = 4,
};
enum GridTextStyle : int {
    flexTextFlat = 0,
    flexTextRaised = 1,
    flexTextInset = 2,
    flexTextRaisedLight = 3,
    flexTextInsetLight = 4,
};
enum GridLineStyle : int {
    flexGridNone = 0,
    flexGridFlat = 1,
    flexGridInset = 2,
    flexGridRaised = 3
};
enum GridHighLight : int {
    flexHighlightNever = 0,
    flexHighlightAlways = 1,
    flexHighlightWithFocus = 2,
};
enum GridFocusRect : int { flexFocusNone = 0, flexFocusLight = 1, flexFocusHeavy = 2 };
enum GridSelectionMode : int {
    flexSelectionFree = 0,
    flexSelectionByRow = 1,
    flexSelectionByColumn = 2,
};
enum GridResizing : int {
    flexResizeNone = 0,
    flexResizeColumns = 1,
    flexResizeRows = 2,
    flexResizeBoth = 3,
};
enum GridScrollBars : int {
    flexScrollBarNone = 0,
    flexScrollBarHorizontal = 1,
    flexScrollBarVertical = 2,
    flexScrollBarBoth = 3,
};
// Mouse pointer shapes as the program numbers them.
enum GridMousePointer : int {
    vbDefault = 0,
    vbArrow = 1,
    vbCrosshair = 2,
    vbIbeam = 3,
    vbSizePointer = 5,
    vbSizeNESW = 6,
    vbSizeNS = 7,
    vbSizeNWSE = 8,
    vbSizeWE = 9,
    vbUpArrow = 10,
    vbHourglass = 11,
    vbNoDrop = 12,
    vbArrowHourglass = 13,
    vbArrowQuestion = 14,
    vbSizeAll = 15,
};

// A rectangle of cells, inclusive on all sides.
struct GridBlock {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;

    bool contains(int row, int col) const {
        return row >= top && row <= bottom && col >= left && col <= right;
    }
    bool isSingleCell() const { return top == bottom && left == right; }
    bool operator==(const GridBlock&) const = default;
};

// The state of a grid of cells: structure, texts and formatting of each cell, grid-wide
// colours and options, sizes in twips, the current cell and the selection, scrolling,
// per-row and per-column data and the merging of equal neighbouring cells. It needs no
// window: a GridView paints it and feeds it the mouse and the keyboard.
//
// Indexes are 0-based; an index outside the grid raises vb::VbError 381 ("Subscript out
// of range"); a property value outside its range raises 380 ("Invalid property value").
// Cell properties that were never set fall back to the grid's current defaults when the
// cell is shown; reading a cell colour that was never set gives 0.
//
// The grid raises its events as signals, whether the user or the code caused the change:
// leaveCell, rowColChange, enterCell when the current cell changes (in this order),
// selChange when the current cell or the selection changes, scroll when the top row or
// the left column changes.
class GridModel : public QObject {
    Q_OBJECT

  public:
    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // --- Structure -----------------------------------------------------------------
    int rows() const { return static_cast<int>(rowInfo_.size()); }
    int cols() const { return static_cast<int>(colInfo_.size()); }
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    // Shrinking drops the cells beyond the new size; growing adds unformatted cells. Fixed
    // rows above the new row count become that count.
    void setRows(int count);
    void setCols(int count);
    // More fixed rows than rows adds rows, so the two may be set in either order.
    void setFixedRows(int count);
    void setFixedCols(int count);

    // "<Name|^Centered|>Right;|Row 1|Row 2": column headings separated by "|", each
    // optionally led by an alignment mark, then after ";" the headings of the rows.
    // Sets the columns, one fixed header row and, with row headings, one fixed column.
    QString formatString() const { return formatString_; }
    void setFormatString(const QString& format);

    // Inserts a row at index (-1: after the last row); the cells take the text's parts
    // separated by tabs, from column 0 on.
    void addItem(const QString& item, int index = -1);
    // Inserts a row at index (-1: after the last row) whose cells take the texts one by
    // one, from column 0 on, whatever characters they hold (TAB, CR, LF included).
    void addRow(const QStringList& cells, int index = -1);
    void removeItem(int index);
    // Empties every cell: text, formatting and picture. Sizes and data stay.
    void clear();

    // How often what the cells say has changed: each text set (also to the text it had), the
    // cells emptied, rows or columns added or taken away. Formatting, sizes, the current cell
    // and scrolling do not count. While the count stays, every cell says what it said.
    quint64 textChanges() const { return textChanges_; }

    // --- Cell texts ----------------------------------------------------------------
    QString textMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The current cell's text; setting it with fill style repeat sets the whole selection.
    QString text() const;
    void setText(const QString& text);

    // --- Formatting of the current cell (or of the selection with fill style repeat) ---
    int fillStyle() const { return fillStyle_; }
    void setFillStyle(int style);

    qint32 cellBackColor() const;
    void setCellBackColor(qint32 color);  // 0: the grid's colour again
    // The back colour set on one cell (0 when none), without making it the current cell.
    qint32 cellBackColorAt(int row, int col) const;
    qint32 cellForeColor() const;
    void setCellForeColor(qint32 color);  // 0: the grid's colour again
    bool cellFontBold() const;
    void setCellFontBold(bool on);
    bool cellFontItalic() const;
    void setCellFontItalic(bool on);
    bool cellFontUnderline() const;
    void setCellFontUnderline(bool on);
    bool cellFontStrikeThrough() const;
    void setCellFontStrikeThrough(bool on);
    int cellTextStyle() const;
    void setCellTextStyle(int style);
    int cellAlignment() const;
    void setCellAlignment(int alignment);
    QPixmap cellPicture() const;
    void setCellPicture(const QPixmap& picture);  // a null pixmap removes the picture
    QString cellToolTipText() const;
    void setCellToolTipText(const QString& text);

    // --- Grid-wide colours and options ---------------------------------------------
    qint32 backColor() const { return backColor_; }
    void setBackColor(qint32 color);
    qint32 backColorFixed() const { return backColorFixed_; }
    void setBackColorFixed(qint32 color);
    qint32 backColorSel() const { return backColorSel_; }
    void setBackColorSel(qint32 color);
    qint32 backColorBkg() const { return backColorBkg_; }
    void setBackColorBkg(qint32 color);
    qint32 foreColor() const { return foreColor_; }
    void setForeColor(qint32 color);
    qint32 foreColorFixed() const { return foreColorFixed_; }
    void setForeColorFixed(qint32 color);
    qint32 foreColorSel() const { return foreColorSel_; }
    void setForeColorSel(qint32 color);
    qint32 gridColor() const { return gridColor_; }
    void setGridColor(qint32 color);
    qint32 gridColorFixed() const { return gridColorFixed_; }
    void setGridColorFixed(qint32 color);
    int gridLines() const { return gridLines_; }
    void setGridLines(int style);
    int gridLinesFixed() const { return gridLinesFixed_; }
    void setGridLinesFixed(int style);
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);
    int highLight() const { return highLight_; }
    void setHighLight(int mode);
    int focusRect() const { return focusRect_; }
    void setFocusRect(int mode);
    int selectionMode() const { return selectionMode_; }
    void setSelectionMode(int mode);
    int allowUserResizing() const { return allowUserResizing_; }
    void setAllowUserResizing(int mode);
    int scrollBars() const { return scrollBars_; }
    void setScrollBars(int mode);
    int mousePointer() const { return mousePointer_; }
    void setMousePointer(int pointer);

    QFont font() const { return font_; }
    void setFont(const QFont& font);
    QString fontName() const { return font_.family(); }
    void setFontName(const QString& name);
    double fontSize() const { return font_.pointSizeF(); }
    void setFontSize(double points);

    // While Redraw is off nothing is repainted; switching it on repaints once.
    bool redraw() const { return redraw_; }
    void setRedraw(bool on);
    // Asks the view to repaint now (when Redraw is on).
    void refresh();

    // --- Sizes in twips -----------------------------------------------------------
    // Width and height read back exactly what was set; -1 sets the default, 0 hides the
    // column or row and keeps its cells. Painting converts at the screen's twips per pixel.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    int colAlignment(int col) const;
    void setColAlignment(int col, int alignment);

    // Position of a column's left or a row's top edge relative to the grid's top-left
    // corner, as the grid is scrolled; the current cell's place and size.
    int colPos(int col) const;
    int rowPos(int row) const;
    int cellLeft() const;
    int cellTop() const;
    int cellWidth() const;
    int cellHeight() const;

    // The row height, in twips, that shows the whole text of a cell, wrapped to the
    // width of its column, in the cell's font.
    int cellTextHeightTwips(int row, int col) const;
    // The column width, in twips, that shows the text of a cell on one line in the cell's
    // font; 0 for an empty cell.
    int cellTextWidthTwips(int row, int col) const;

    double twipsPerPixelX() const { return twipsPerPixelX_; }
    double twipsPerPixelY() const { return twipsPerPixelY_; }
    // Defaults to 1440 divided by the screen's logical dots per inch.
    void setTwipsPerPixel(double x, double y);

    // --- Current cell, selection, scrolling, mouse --------------------------------
    int row() const { return row_; }
    int col() const { return col_; }
    int rowSel() const { return rowSel_; }
    int colSel() const { return colSel_; }
    // Setting Row or Col collapses the selection onto the new current cell.
    void setRow(int row);
    void setCol(int col);
    void setRowSel(int row);
    void setColSel(int col);
    // The selection in order, top-left to bottom-right.
    GridBlock selection() const;

    int topRow() const { return topRow_; }
    void setTopRow(int row);  // kept between the first scrolling row and the last top row
    int leftCol() const { return leftCol_; }
    void setLeftCol(int col);

    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }
    void setMouseCell(int row, int col);

    // --- Per-row and per-column data ----------------------------------------------
    qint32 colData(int col) const;
    void setColData(int col, qint32 value);
    qint32 rowData(int row) const;
    void setRowData(int row, qint32 value);

    // --- Merging -------------------------------------------------------------------
    // With a mode other than never, equal non-empty texts of neighbouring cells merge
    // horizontally in rows whose MergeRow is set and vertically in columns whose MergeCol
    // is set; an empty cell never merges. Fixed and scrolling cells never merge with each
    // other, and a cell merged within its row takes no part in merging within its column.
    int mergeCells() const { return mergeCells_; }
    void setMergeCells(int mode);
    bool mergeRow(int row) const;
    void setMergeRow(int row, bool on);
    bool mergeCol(int col) const;
    void setMergeCol(int col, bool on);
    // The merged block that a cell belongs to (the cell alone when it is not merged).
    GridBlock mergedBlock(int row, int col) const;

    // --- What a cell looks like ----------------------------------------------------
    bool isFixedCell(int row, int col) const { return row < fixedRows_ || col < fixedCols_; }
    qint32 effectiveBackColor(int row, int col) const;
    qint32 effectiveForeColor(int row, int col) const;
    QFont effectiveFont(int row, int col) const;
    int effectiveAlignment(int row, int col) const;
    int effectiveTextStyle(int row, int col) const;
    QPixmap picture(int row, int col) const;
    QString toolTipText(int row, int col) const;

    // --- Pixel geometry for painting and hit testing ---------------------------------
    int colWidthPx(int col) const;
    int rowHeightPx(int row) const;
    // Edges as if nothing were scrolled: the left edge of col (col may equal cols()).
    int colLeftPx(int col) const;
    int rowTopPx(int row) const;
    int fixedWidthPx() const { return colLeftPx(fixedCols_); }
    int fixedHeightPx() const { return rowTopPx(fixedRows_); }
    int totalWidthPx() const { return colLeftPx(cols()); }
    int totalHeightPx() const { return rowTopPx(rows()); }
    // Edges in the scrolled view; rows above the top row lie above the fixed rows.
    int colPosPx(int col) const;
    int rowPosPx(int row) const;
    // The cell under a point of the view; -1 outside the cells.
    int rowAtPx(int y) const;
    int colAtPx(int x) const;

    // The size of the area that shows the cells; 0 x 0 (the start) means no view, and the
    // top row may then be any row.
    QSize viewportSize() const { return viewportSize_; }
    void setViewportSize(const QSize& size);
    int maxTopRow() const;
    int maxLeftCol() const;
    // The last row or column that is at least partly in view.
    int lastVisibleRow() const;
    int lastVisibleCol() const;

    // --- What the user does (called by the view) ------------------------------------
    // A press on a cell: makes it the current cell, or with extend stretches the selection
    // to it. Fixed cells and cells outside the grid change nothing.
    void userSelectCell(int row, int col, bool extend);
    // Moving the pressed mouse: stretches the selection to the cell, kept within the
    // scrolling cells.
    void userExtendTo(int row, int col);
    enum class Move { Left, Right, Up, Down, PageUp, PageDown, Home, End, First, Last };
    // Keyboard navigation of the current cell (or of the selection's end with extend),
    // scrolling so that it stays in view.
    void userMove(Move move, bool extend);
    // Scrolls so that the cell is in view.
    void ensureVisible(int row, int col);

  signals:
    void leaveCell();
    void rowColChange();
    void enterCell();
    void selChange();
    void scroll();
    // For the view: something shown changed (only while Redraw is on; switching Redraw on
    // raises it once).
    void repaintNeeded();
    // For the view: sizes, counts or scroll position changed (scroll bars to be adjusted).
    void geometryNeeded();
    // For the view: the mouse pointer was set (shown at once, whatever Redraw says).
    void mousePointerChanged();

  private:
    struct CellExtra {
        QPixmap picture;
        QString toolTip;
    };
    struct Cell {
        QString text;
        qint32 backColor = 0;
        qint32 foreColor = 0;
        qint8 bold = -1;  // -1: as the grid's font
        qint8 italic = -1;
        qint8 underline = -1;
        qint8 strike = -1;
        qint8 textStyle = -1;  // -1: flat
        qint8 alignment = -1;  // -1: the column's alignment
        std::unique_ptr<CellExtra> extra;

        void resetFormat();
    };
    struct RowInfo {
        int height = -1;
        qint32 data = 0;
        bool merge = false;
    };
    struct ColInfo {
        int width = -1;
        qint32 data = 0;
        bool merge = false;
        qint8 alignment = -1;
    };
    // How a cell is merged: within its row (columns first..last) or within its column
    // (rows first..last); dir 0 means not merged.
    struct MergeSpan {
        qint32 first = 0;
        qint32 last = 0;
        quint8 dir = 0;  // 0 none, 1 within the row, 2 within the column
    };

    void checkRow(int row) const;
    void checkCol(int col) const;
    void checkCell(int row, int col) const;
    void checkCurrentCell() const;
    static void checkRange(int value, int low, int high);
    Cell& cellAt(int row, int col) {
        return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    const Cell& cellAt(int row, int col) const {
        return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
    }
    const Cell* currentCell() const;
    static CellExtra* extraFor(Cell& cell);
    // Runs f on the current cell, or on every cell of the selection with fill style repeat.
    template <typename F>
    void forEachTarget(F f);

    void resizeRows(int count);
    void resizeCols(int count);
    // Moves the current cell and the selection, raising the events of the change.
    void moveTo(int row, int col, int rowSel, int colSel);
    void clampCurrentCell();
    void clampScroll();
    void setScroll(int topRow, int leftCol);
    void applySelectionMode(int& row, int& col, int& rowSel, int& colSel) const;

    // Marks shown state as changed; geometry also re-syncs scroll bars.
    void changed(bool geometry = false);
    void invalidateSizes();
    void invalidateMerges() { mergesValid_ = false; }
    void ensureSizes() const;
    void ensureMerges() const;
    int defaultRowHeightTwips() const;
    int toPxX(int twips) const;
    int toPxY(int twips) const;

    std::vector<std::vector<Cell>> cells_;
    quint64 textChanges_ = 0;
    std::vector<RowInfo> rowInfo_;
    std::vector<ColInfo> colInfo_;
    int fixedRows_ = 0;
    int fixedCols_ = 0;
    QString formatString_;

    int row_ = 0;
    int col_ = 0;
    int rowSel_ = 0;
    int colSel_ = 0;
    int topRow_ = 0;
    int leftCol_ = 0;
    int mouseRow_ = -1;
    int mouseCol_ = -1;
    int fillStyle_ = flexFillSingle;

    qint32 backColor_;
    qint32 backColorFixed_;
    qint32 backColorSel_;
    qint32 backColorBkg_;
    qint32 foreColor_;
    qint32 foreColorFixed_;
    qint32 foreColorSel_;
    qint32 gridColor_ = 0xC0C0C0;
    qint32 gridColorFixed_ = 0x808080;
    int gridLines_ = flexGridFlat;
    int gridLinesFixed_ = flexGridInset;
    bool wordWrap_ = false;
    int highLight_ = flexHighlightAlways;
    int focusRect_ = flexFocusLight;
    int selectionMode_ = flexSelectionFree;
    int allowUserResizing_ = flexResizeNone;
    int scrollBars_ = flexScrollBarBoth;
    int mousePointer_ = vbDefault;
    int mergeCells_ = flexMergeNever;
    QFont font_;

    bool redraw_ = true;
    bool pendingGeometry_ = false;
    double twipsPerPixelX_ = 15.0;
    double twipsPerPixelY_ = 15.0;
    QSize viewportSize_;

    mutable bool sizesValid_ = false;
    mutable int defaultRowHeightTwips_ = 0;
    mutable std::vector<int> rowTops_;  // rows() + 1 edges
    mutable std::vector<int> colLefts_;
    mutable bool mergesValid_ = false;
    mutable std::vector<MergeSpan> merges_;  // rows() * cols()
};

}  // namespace ui

/*
 * Sets fonts, text colours and back colours on single cells and rows of a ui::GridModel, and keeps
 * one current-time mark on a time label in column 0. Each styling call first makes its target the
 * grid's current cell or selection, then sets cell properties, which the grid applies there. The
 * mark is state shared by MarkTimeCellRow, markedTimeRow and ForgetTimeCellMark: the marked row
 * and the colour its label had before.
 */
#include "views/timeslot/cell_styles.h"

#include "core/program_preferences.h"
#include "platform/ui/grid_model.h"
#include "refdata/colors.h"

namespace timeslot {

namespace {

constexpr qint32 kBlack = 0;
constexpr qint32 kBlue = 0xFF0000;
constexpr qint32 kRed = 0xFF;
constexpr qint32 kGrey = 0x808080;

// Below this brightness a back colour counts as dark and gets white text.
constexpr int kDarkBrightness = 150;

// Row painted kCurrentTimeColor, -1 while none is; MarkTimeCellRow paints gMarkedLabelColor back
// here before it marks another row.
int gMarkedTimeRow = -1;
qint32 gMarkedLabelColor = 0;  // the marked label's own colour, given back with the mark

struct FontStyle {
    bool bold = false;
    qint32 color = kBlack;
    bool strike = false;
    bool whiteOnSameBack = false;  // marks 1 to 4 turn white on a back colour of their own
};

FontStyle fontStyleOf(qint16 code) {
    switch (code) {
        case -1:
            return {true, kBlack, false, false};
        case 1:  // present
            return {true, kBlue, false, true};
        case 2:  // in process
            return {true, kRed, false, true};
        case 3:  // finalized
            return {false, kGrey, true, true};
        case 4:  // cancelled
            return {false, kRed, true, true};
        default:  // 0, without mark, and any other code
            return {false, kBlack, false, false};
    }
}

// Row 0 never passes, but fixed rows below it do, since the test is against 0 and not
// grid.fixedRows().
bool isScrollingCell(const ui::GridModel& grid, int row, int col) {
    return col >= 0 && col < grid.cols() && row > 0 && row < grid.rows();
}

// Makes (row, col) the current cell alone, so that the cell properties set next apply to
// it only.
void selectSingleCell(ui::GridModel& grid, int row, int col) {
    if (grid.row() != row || grid.rowSel() != row)
        grid.setRow(row);
    if (grid.col() != col || grid.colSel() != col)
        grid.setCol(col);
}

}  // namespace

void SetCellFontStyle(ui::GridModel& grid, int Row, int Col, qint16 StyleCode, qint32 BackColor) {
    FontStyle style = fontStyleOf(StyleCode);
    // Example: code 1 on a BackColor of 0xFF0000 would give blue on blue, so the text turns white;
    // codes -1 and 0 stay black even on a black back.
    if (style.whiteOnSameBack && style.color == BackColor)
        style.color = kWhite;
    if (isScrollingCell(grid, Row, Col)) {
        selectSingleCell(grid, Row, Col);
    } else if (Row != -1) {
        return;
    }
    grid.setCellFontBold(style.bold);
    grid.setCellForeColor(style.color);
    grid.setCellFontStrikeThrough(style.strike);
}

void SetCellColors(ui::GridModel& grid, int Row, int Col, qint32 BackColor, qint16 Bold,
                   quint8 TextStyle) {
    if (!isScrollingCell(grid, Row, Col))
        return;
    selectSingleCell(grid, Row, Col);
    if (BackColor >= 0) {
        grid.setCellBackColor(BackColor);
        if (core::gFontColorAutomatic && refdata::GetColorBrightness(BackColor) < kDarkBrightness)
            grid.setCellForeColor(kWhite);
    }
    if (TextStyle != 0)
        grid.setCellTextStyle(TextStyle);
    if (Bold >= 0)
        grid.setCellFontBold(Bold != 0);
}

void ColorTableRow(ui::GridModel& grid, int Row, qint32 Color, int Col) {
    grid.setFillStyle(ui::flexFillRepeat);
    if (Row >= grid.rows() || Row < grid.fixedRows() || Color <= 0)
        return;
    const int first = Col < 0 ? 0 : Col;
    // Example: with 6 columns and Col -1, columns 0 to 5 are selected; Col 3 gives 3 to 3.
    const int last = Col < 0 ? grid.cols() - 1 : Col;
    if (first >= grid.cols() || last < 0)
        return;
    grid.setRow(Row);
    grid.setCol(first);
    grid.setRowSel(Row);
    grid.setColSel(last);
    grid.setCellBackColor(Color);
    // Collapses the selection to the current cell, so later cell properties reach only (Row,
    // first).
    grid.setColSel(grid.col());
}

void MarkTimeCellRow(ui::GridModel& grid, int Row) {
    grid.setFillStyle(ui::flexFillRepeat);
    const auto markable = [&grid](int row) {
        return row > grid.fixedRows() && row < grid.rows() && grid.cols() > 0;
    };
    const auto colourLabel = [&grid](int row, qint32 color) {
        grid.setRow(row);
        grid.setCol(0);
        grid.setCellBackColor(color);
    };
    // The old mark is painted back before the new row's colour is read, so marking the same row
    // again reads its own colour and not the green.
    if (markable(gMarkedTimeRow))
        colourLabel(gMarkedTimeRow, gMarkedLabelColor);
    gMarkedTimeRow = Row;
    if (markable(Row)) {
        grid.setRow(Row);
        grid.setCol(0);
        gMarkedLabelColor = grid.cellBackColor();
        colourLabel(Row, kCurrentTimeColor);
    } else {
        gMarkedTimeRow = -1;
    }
}

int markedTimeRow() {
    return gMarkedTimeRow;
}

void ForgetTimeCellMark() {
    gMarkedTimeRow = -1;
    gMarkedLabelColor = 0;
}

void resetCellStyles() {
    ForgetTimeCellMark();
}

}  // namespace timeslot

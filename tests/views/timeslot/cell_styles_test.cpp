/*
 * Tests the grid formatting helpers. SetCellFontStyle turns a mark code into bold, text colour and
 * strike-through. SetCellColors sets back colour, bold and text style, with optional automatic
 * text contrast. ColorTableRow colours a whole row or one cell. MarkTimeCellRow keeps a single
 * time marker in column 0. The fixture uses a 6×4 grid with one fixed row and one fixed column,
 * and resets the preferences and the style module's state, including the remembered marked row,
 * around each test.
 */
#include "views/timeslot/cell_styles.h"

#include <gtest/gtest.h>

#include "core/program_preferences.h"
#include "platform/ui/grid_model.h"

namespace {

class CellStylesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        core::resetProgramPreferences();
        timeslot::resetCellStyles();
        grid.setRows(6);
        grid.setCols(4);
        grid.setFixedRows(1);
        grid.setFixedCols(1);
    }
    void TearDown() override {
        core::resetProgramPreferences();
        timeslot::resetCellStyles();
    }
    // The cell getters read the grid's current cell, so a test moves there first.
    void at(int row, int col) {
        grid.setRow(row);
        grid.setCol(col);
    }
    qint32 back(int row, int col) {
        at(row, col);
        return grid.cellBackColor();
    }
    ui::GridModel grid;
};

struct FontCase {
    qint16 code;
    qint32 backColor;
    bool bold;
    qint32 textColor;
    bool struck;
};

class FontStyleTable : public CellStylesTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(FontStyleTable, BoldColourAndStrikeThrough) {
    const FontCase& c = GetParam();
    timeslot::SetCellFontStyle(grid, 2, 1, c.code, c.backColor);
    at(2, 1);
    EXPECT_EQ(grid.cellFontBold(), c.bold);
    EXPECT_EQ(grid.cellForeColor(), c.textColor);
    EXPECT_EQ(grid.cellFontStrikeThrough(), c.struck);
}

// Codes 1 and 2 make the font bold in a mark colour, but switch to white text when the back
// already has that colour. Codes 3 and 4 strike the text through. Code 0 and unknown codes such as
// 9 leave plain text, and -1 gives plain bold.
INSTANTIATE_TEST_SUITE_P(Marks, FontStyleTable,
                         ::testing::Values(FontCase{-1, 0xEEEEEE, true, 0, false},
                                           FontCase{0, 0xEEEEEE, false, 0, false},
                                           FontCase{1, 0xEEEEEE, true, 0xFF0000, false},
                                           FontCase{1, 0xFF0000, true, 0xFFFFFF, false},
                                           FontCase{0, 0xFF0000, false, 0, false},
                                           FontCase{2, 0xEEEEEE, true, 0xFF, false},
                                           FontCase{2, 0xFF, true, 0xFFFFFF, false},
                                           FontCase{3, 0xEEEEEE, false, 0x808080, true},
                                           FontCase{3, 0x808080, false, 0xFFFFFF, true},
                                           FontCase{4, 0xEEEEEE, false, 0xFF, true},
                                           FontCase{9, 0xEEEEEE, false, 0, false}));

TEST_F(CellStylesTest, FontStyleIgnoresHeaderRowAndCellsOutsideTheGrid) {
    // Row 0 is the header, row 6 is one past the last row, and column 4 is one past the last
    // column.
    for (auto [row, col] : {std::pair{0, 1}, std::pair{6, 1}, std::pair{2, 4}}) {
        timeslot::SetCellFontStyle(grid, row, col, 1, 0);
    }
    grid.setRow(0);
    grid.setCol(1);
    EXPECT_FALSE(grid.cellFontBold());
}

TEST_F(CellStylesTest, FontStyleOfRowMinusOneStylesTheCurrentCell) {
    at(3, 2);
    // Row -1 styles the current cell and ignores the column (99 here). The current position stays
    // where it was.
    timeslot::SetCellFontStyle(grid, -1, 99, 4, 0);
    EXPECT_TRUE(grid.cellFontStrikeThrough());
    EXPECT_EQ(grid.row(), 3);
    EXPECT_EQ(grid.col(), 2);
}

TEST_F(CellStylesTest, DarkBackGetsWhiteTextWithAutomaticFontColour) {
    // gFontColorAutomatic is what turns text white on a dark back. Without it, the next test shows
    // the text colour staying 0.
    core::gFontColorAutomatic = true;
    timeslot::SetCellColors(grid, 2, 1, 0x800000, -1, 0);
    at(2, 1);
    EXPECT_EQ(grid.cellBackColor(), 0x800000);
    EXPECT_EQ(grid.cellForeColor(), 0xFFFFFF);

    timeslot::SetCellColors(grid, 3, 1, 0xEEEEEE, -1, 0);
    at(3, 1);
    EXPECT_EQ(grid.cellForeColor(), 0);
}

TEST_F(CellStylesTest, DarkBackKeepsTextColourWithoutAutomaticFontColour) {
    timeslot::SetCellColors(grid, 2, 1, 0x800000, -1, 0);
    at(2, 1);
    EXPECT_EQ(grid.cellForeColor(), 0);
}

TEST_F(CellStylesTest, ColourMinusOneChangesNothingButBoldAndStyleApply) {
    core::gFontColorAutomatic = true;
    timeslot::SetCellColors(grid, 2, 1, 0xEEEEEE, -1, 0);
    // A back colour of -1 leaves both colours alone. Bold 1 and the inset style still apply.
    timeslot::SetCellColors(grid, 2, 1, -1, 1, ui::flexTextInset);
    at(2, 1);
    EXPECT_EQ(grid.cellBackColor(), 0xEEEEEE);
    EXPECT_EQ(grid.cellForeColor(), 0);
    EXPECT_TRUE(grid.cellFontBold());
    EXPECT_EQ(grid.cellTextStyle(), ui::flexTextInset);
    // Style 0 leaves the inset style in place, while bold 0 clears bold.
    timeslot::SetCellColors(grid, 2, 1, -1, 0, 0);
    EXPECT_FALSE(grid.cellFontBold());
    EXPECT_EQ(grid.cellTextStyle(), ui::flexTextInset);
}

TEST_F(CellStylesTest, CellColoursIgnoreRowZeroAndCellsOutsideTheGrid) {
    timeslot::SetCellColors(grid, 0, 1, 0xFF, 1, 0);
    timeslot::SetCellColors(grid, 6, 1, 0xFF, 1, 0);
    timeslot::SetCellColors(grid, 2, 4, 0xFF, 1, 0);
    EXPECT_EQ(back(0, 1), 0);
    // Every data cell is read back to show that none of the three calls wrote anywhere.
    for (int r = 1; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c)
            EXPECT_EQ(back(r, c), 0) << r << "," << c;
    }
}

TEST_F(CellStylesTest, ColorTableRowColoursTheRowOrOneCell) {
    // Column -1 colours every column of the row. Column 0 colours only that one cell, and the fill
    // style is set to repeat.
    timeslot::ColorTableRow(grid, 2, 0xA0FF, -1);
    for (int c = 0; c < grid.cols(); ++c)
        EXPECT_EQ(back(2, c), 0xA0FF);
    timeslot::ColorTableRow(grid, 3, 0xA0FF, 0);
    EXPECT_EQ(back(3, 0), 0xA0FF);
    EXPECT_EQ(back(3, 1), 0);
    EXPECT_EQ(grid.fillStyle(), ui::flexFillRepeat);
}

TEST_F(CellStylesTest, ColorTableRowIgnoresColourZeroAndFixedRows) {
    // Colour 0 is ignored, as are fixed row 0 and row 6, which lies past the grid.
    timeslot::ColorTableRow(grid, 2, 0, -1);
    timeslot::ColorTableRow(grid, 0, 0xFF, -1);
    timeslot::ColorTableRow(grid, 6, 0xFF, -1);
    EXPECT_EQ(back(2, 1), 0);
    EXPECT_EQ(back(0, 1), 0);
}

TEST_F(CellStylesTest, MarkTimeCellRowMovesTheMarkAndNeverMarksTheFirstDataRow) {
    timeslot::MarkTimeCellRow(grid, 3);
    EXPECT_EQ(back(3, 0), timeslot::kCurrentTimeColor);
    EXPECT_EQ(timeslot::markedTimeRow(), 3);

    // Marking a new row clears the back colour of the previously marked row.
    timeslot::MarkTimeCellRow(grid, 4);
    EXPECT_EQ(back(3, 0), 0);
    EXPECT_EQ(back(4, 0), timeslot::kCurrentTimeColor);

    // Row 1 is never marked. The call still clears the old mark and leaves markedTimeRow at -1.
    timeslot::MarkTimeCellRow(grid, 1);  // the first data row
    EXPECT_EQ(back(4, 0), 0);
    EXPECT_EQ(back(1, 0), 0);
    EXPECT_EQ(timeslot::markedTimeRow(), -1);

    timeslot::MarkTimeCellRow(grid, 6);  // beyond the grid
    EXPECT_EQ(timeslot::markedTimeRow(), -1);
}

}  // namespace

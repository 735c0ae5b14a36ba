/*
 * Tests GridModel, the model of a grid with fixed header rows and columns. It covers the current
 * cell and selection with their signals, cell formatting that falls back to the grid's defaults,
 * and merging of equal texts. It also covers sizes kept in twips and turned into pixels by a
 * twips-per-pixel factor, scroll limits, redraw batching and a count of text changes. Errors come
 * as vb::VbError numbers: 381 for an index outside the grid, 380 for a value not allowed, and 5
 * for a call refused. makeGrid builds the grids and errorNumber reads the thrown number.
 */
#include "platform/ui/grid_model.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>
#include <QPixmap>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/ui/grid_color.h"
#include "platform/vb/vb_error.h"

using ui::GridBlock;
using ui::GridModel;

namespace ui {
// Lets gtest print a GridBlock in failure messages as top,left to bottom,right, the order in which
// the tests write blocks.
void PrintTo(const GridBlock& block, std::ostream* os) {
    *os << "{" << block.top << "," << block.left << " to " << block.bottom << "," << block.right
        << "}";
}
}  // namespace ui

namespace {

// A grid of the given size with one fixed row and column, 15 twips per pixel, and every
// cell's text "r,c" when filled.
std::unique_ptr<GridModel> makeGrid(int rows, int cols, bool filled = false) {
    // The model's defaults give the one fixed row and column. The other expectations count on
    // both.
    auto grid = std::make_unique<GridModel>();
    // Both axes at 15 twips per pixel, so a 300-twip row is 20 pixels high.
    grid->setTwipsPerPixel(15.0, 15.0);
    grid->setRows(rows);
    grid->setCols(cols);
    // filled is part of the loop condition, so an unfilled grid keeps every cell empty.
    for (int r = 0; filled && r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            grid->setTextMatrix(r, c, QStringLiteral("%1,%2").arg(r).arg(c));
        }
    }
    return grid;
}

// Returns 0 when the action throws nothing. Any exception other than VbError passes on to the
// test.
int errorNumber(const std::function<void()>& action) {
    try {
        action();
    } catch (const vb::VbError& error) {
        return error.number();
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Structure

struct StructureCase {
    // A sequence of structure calls in some order, and the shape it must end in.
    const char* name;
    std::function<void(GridModel&)> steps;
    int rows;
    int cols;
    int fixedRows;
    int fixedCols;
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const StructureCase& c, std::ostream* os) {
    *os << c.name;
}

class GridStructureOrder : public ::testing::TestWithParam<StructureCase> {};

TEST_P(GridStructureOrder, EndsWithTheIntendedShape) {
    const StructureCase& c = GetParam();
    GridModel grid;
    c.steps(grid);
    EXPECT_EQ(grid.rows(), c.rows);
    EXPECT_EQ(grid.cols(), c.cols);
    EXPECT_EQ(grid.fixedRows(), c.fixedRows);
    EXPECT_EQ(grid.fixedCols(), c.fixedCols);
    // The current cell must stay inside the grid after any order of calls. The max with 1 allows
    // row or column 0 when the grid has none.
    EXPECT_LT(grid.row(), std::max(grid.rows(), 1));
    EXPECT_LT(grid.col(), std::max(grid.cols(), 1));
}

INSTANTIATE_TEST_SUITE_P(Orders, GridStructureOrder,
                         ::testing::Values(StructureCase{"FixedRowsBeforeRows",
                                                         [](GridModel& g) {
                                                             g.setRows(1);
                                                             g.setFixedRows(0);
                                                             g.setCols(30);
                                                             // Fixed rows asked for while the grid has only one
                                                             // row; after the rows grow, the grid must still end
                                                             // with 3 fixed rows of 4.
                                                             g.setFixedRows(3);
                                                             g.setRows(4);
                                                             g.setFixedCols(1);
                                                         },
                                                         4, 30, 3, 1},
                                           StructureCase{"RowsEqualFixedRows",
                                                         [](GridModel& g) {
                                                             g.setFixedCols(0);
                                                             g.setRows(1);
                                                             g.setFixedRows(1);
                                                             g.setCols(3);
                                                         },
                                                         1, 3, 1, 0},
                                           StructureCase{"RowsZeroThenGrown",
                                                         [](GridModel& g) {
                                                             g.setFixedCols(0);
                                                             g.setCols(8);
                                                             // Going down to no rows and back must still give 53
                                                             // rows with one fixed row.
                                                             g.setRows(0);
                                                             g.setRows(53);
                                                             g.setFixedRows(1);
                                                             g.setFixedCols(1);
                                                         },
                                                         53, 8, 1, 1},
                                           StructureCase{"NoColumnsThenColumns",
                                                         [](GridModel& g) {
                                                             g.setRows(1);
                                                             g.setFixedCols(0);
                                                             g.setCols(0);
                                                             g.setCols(4);
                                                         },
                                                         1, 4, 1, 0},
                                           StructureCase{"ShrinkingBelowFixedRows",
                                                         [](GridModel& g) {
                                                             g.setRows(5);
                                                             g.setFixedRows(3);
                                                             // Shrinking to fewer rows than are fixed cuts the
                                                             // fixed rows down to the rows left. The untouched
                                                             // columns keep the defaults, 2 columns with 1 fixed.
                                                             g.setRows(2);
                                                         },
                                                         2, 2, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GridStructure, ShrinkingDropsCellsAndGrowingAddsUnformattedOnes) {
    auto grid = makeGrid(8, 3);
    grid->setRow(6);
    grid->setCol(2);
    // Formats cell 6,2, which the shrink below will drop along with its row.
    grid->setText("gone");
    grid->setCellBackColor(0xFF);
    grid->setCellFontBold(true);
    grid->setRowData(6, 42);
    grid->setRowHeight(6, 600);
    grid->setTextMatrix(2, 1, "kept");

    // The current row 6 lies outside 3 rows, so it moves to the last row, 2.
    grid->setRows(3);
    EXPECT_EQ(grid->row(), 2);  // the current cell moves into the grid
    // Regrown rows start empty: no text, colour, font, row data or height is kept from the dropped
    // rows.
    grid->setRows(8);
    grid->setRow(6);
    EXPECT_EQ(grid->text(), "");
    EXPECT_EQ(grid->cellBackColor(), 0);
    EXPECT_FALSE(grid->cellFontBold());
    EXPECT_EQ(grid->rowData(6), 0);
    // A new row gets the standard height, the same as row 0's.
    EXPECT_EQ(grid->rowHeight(6), grid->rowHeight(0));
    EXPECT_EQ(grid->textMatrix(2, 1), "kept");
}

TEST(GridStructure, FormatStringSetsHeadingsAlignmentAndRowHeadings) {
    GridModel grid;
    // Headings are split at "|", and a leading <, ^ or > sets a column's alignment to left, centre
    // or right. After ";" come row headings for column 0 of rows 1 and on, so there are 1 + 2 rows
    // and one fixed column.
    grid.setFormatString("<Name|^Mid|>Right;|First|Second");
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 1);
    EXPECT_EQ(grid.textMatrix(0, 0), "Name");
    EXPECT_EQ(grid.textMatrix(0, 1), "Mid");
    EXPECT_EQ(grid.textMatrix(0, 2), "Right");
    EXPECT_EQ(grid.colAlignment(0), ui::flexAlignLeftCenter);
    EXPECT_EQ(grid.colAlignment(1), ui::flexAlignCenterCenter);
    EXPECT_EQ(grid.colAlignment(2), ui::flexAlignRightCenter);
    EXPECT_EQ(grid.textMatrix(1, 0), "First");
    EXPECT_EQ(grid.textMatrix(2, 0), "Second");
    // The grid gives its format string back exactly as it was set.
    EXPECT_EQ(grid.formatString(), "<Name|^Mid|>Right;|First|Second");

    // A format string that starts with ";" only sets row headings and leaves the columns as they
    // were.
    grid.setFormatString(";Only|Rows");  // row headings alone keep the columns
    EXPECT_EQ(grid.cols(), 3);
    EXPECT_EQ(grid.rows(), 3);
    EXPECT_EQ(grid.textMatrix(1, 0), "Only");
}

TEST(GridStructure, FormatStringWithEmptyColumnsAndNoRowHeadings) {
    GridModel grid;
    // Six bars give seven columns, and the empty parts give empty headings. With no ";" there are
    // no row headings and no fixed column.
    grid.setFormatString("Date|Type||Description|||");
    EXPECT_EQ(grid.cols(), 7);
    EXPECT_EQ(grid.fixedRows(), 1);
    EXPECT_EQ(grid.fixedCols(), 0);
    EXPECT_EQ(grid.textMatrix(0, 3), "Description");
    EXPECT_EQ(grid.textMatrix(0, 2), "");
    // A heading with no alignment sign leaves the column's alignment general.
    EXPECT_EQ(grid.colAlignment(3), ui::flexAlignGeneral);
    EXPECT_GT(grid.colWidth(3), grid.colWidth(0));  // fitted to the longer heading
    // Setting rows to the fixed rows is allowed and leaves only the header row.
    grid.setRows(grid.fixedRows());                 // cut back to the header row
    EXPECT_EQ(grid.rows(), 1);
}

TEST(GridStructure, AddItemSplitsAtTabsAddRowKeepsThemAndBothInsertAtAnIndex) {
    auto grid = makeGrid(1, 3);
    // TAB splits the item into the row's cells from column 0.
    grid->addItem("a\tb\tc\tbeyond");
    // With an index, the item is inserted at that row and the rows below move down: "z" goes to
    // row 1 and the tabbed row to row 2.
    grid->addItem("z", 1);
    grid->setRowData(2, 7);
    // The empty item goes in at row 2 and pushes the tabbed row, with its row data 7, down to row
    // 3.
    grid->addItem("", 2);
    ASSERT_EQ(grid->rows(), 4);
    EXPECT_EQ(grid->textMatrix(1, 0), "z");
    EXPECT_EQ(grid->textMatrix(1, 1), "");
    EXPECT_EQ(grid->textMatrix(3, 0), "a");
    EXPECT_EQ(grid->textMatrix(3, 2), "c");
    EXPECT_EQ(grid->rowData(3), 7);  // row data moves with its row
    // Index 9 lies past the 4 rows, which raises 381.
    EXPECT_EQ(errorNumber([&] { grid->addItem("x", 9); }), 381);
    // Filled cell by cell, a text keeps its TAB and line break in its own cell.
    grid->addRow({"left\tright", "two\nlines"}, 1);
    EXPECT_EQ(grid->textMatrix(1, 0), "left\tright");
    EXPECT_EQ(grid->textMatrix(1, 1), "two\nlines");
    EXPECT_EQ(grid->textMatrix(1, 2), "");
    EXPECT_EQ(grid->textMatrix(2, 0), "z");
}

TEST(GridStructure, RemoveItemShiftsRowsAndRefusesFixedRows) {
    auto grid = makeGrid(5, 2, true);
    // Removing row 2 moves rows 3 and 4 up one. The current row 4 follows its row to 3, and row 2
    // now holds the texts "3,…".
    grid->setRow(4);
    grid->removeItem(2);
    EXPECT_EQ(grid->rows(), 4);
    EXPECT_EQ(grid->textMatrix(2, 1), "3,1");
    EXPECT_EQ(grid->row(), 3);
    // Removing the fixed row 0 is refused with 5, and row 4 no longer exists after the shrink to 4
    // rows, which raises 381.
    EXPECT_EQ(errorNumber([&] { grid->removeItem(0); }), 5);
    EXPECT_EQ(errorNumber([&] { grid->removeItem(4); }), 381);
}

TEST(GridStructure, ClearEmptiesCellsButKeepsSizesAndData) {
    auto grid = makeGrid(3, 3, true);
    grid->setRow(1);
    grid->setCol(1);
    grid->setCellBackColor(0xFF);
    grid->setCellPicture(QPixmap(4, 4));
    grid->setColWidth(1, 1500);
    grid->setColData(1, 9);
    // clear empties texts and cell formatting but keeps column widths, column data and the row
    // count.
    grid->clear();
    EXPECT_EQ(grid->textMatrix(2, 2), "");
    EXPECT_EQ(grid->cellBackColor(), 0);
    EXPECT_TRUE(grid->cellPicture().isNull());
    EXPECT_EQ(grid->colWidth(1), 1500);
    EXPECT_EQ(grid->colData(1), 9);
    EXPECT_EQ(grid->rows(), 3);
}

// Whatever changes what a cell says, or which cells there are, moves the count of text
// changes, also a text set to the one it had; formatting, sizes, data, merging, the current
// cell and scrolling leave it, so that a view whose cells were only looked at or scrolled
// still counts as showing what its fill wrote.
TEST(GridStructure, TheCountOfTextChangesMovesWithTextsAndCellsOnly) {
    // One change to a filled 4 by 4 grid, and whether it must move the count of text changes.
    struct Step {
        const char* name;
        std::function<void(GridModel&)> step;
        bool counted;
    };
    const Step steps[] = {
        {"a text", [](GridModel& g) { g.setTextMatrix(2, 2, "new"); }, true},
        {"the same text", [](GridModel& g) { g.setTextMatrix(1, 1, "1,1"); }, true},
        {"the selection's text",
         [](GridModel& g) {
             g.setFillStyle(ui::flexFillRepeat);
             g.setText("all");
         },
         true},
        {"emptied", [](GridModel& g) { g.clear(); }, true},
        {"a row more", [](GridModel& g) { g.setRows(5); }, true},
        {"a column less", [](GridModel& g) { g.setCols(3); }, true},
        {"a row added", [](GridModel& g) { g.addItem("a\tb"); }, true},
        {"a row removed", [](GridModel& g) { g.removeItem(2); }, true},
        {"headings", [](GridModel& g) { g.setFormatString("A|B|C|D"); }, true},
        {"colours and fonts",
         [](GridModel& g) {
             g.setRow(2);
             g.setCol(2);
             g.setCellBackColor(0xFF);
             g.setCellFontBold(true);
             g.setForeColor(0xFF00);
         },
         false},
        {"sizes and data",
         [](GridModel& g) {
             g.setColWidth(1, 1500);
             g.setRowHeight(1, 600);
             g.setColData(1, 9);
             g.setRowData(1, 9);
         },
         false},
        {"merging", [](GridModel& g) { g.setMergeCells(ui::flexMergeFree); }, false},
        {"selected and scrolled",
         [](GridModel& g) {
             g.userSelectCell(2, 2, false);
             g.userExtendTo(3, 3);
             g.setTopRow(2);
             g.setLeftCol(2);
         },
         false},
        {"redrawn",
         [](GridModel& g) {
             g.setRedraw(false);
             g.setRedraw(true);
         },
         false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        auto grid = makeGrid(4, 4, true);
        // Each step runs on a fresh grid, so only that step's effect on the count is measured.
        const quint64 before = grid->textChanges();
        step.step(*grid);
        // Only whether the count moved is checked, not by how much.
        EXPECT_EQ(grid->textChanges() != before, step.counted);
    }
}

// ---------------------------------------------------------------------------------
// Cells

TEST(GridCells, TextsReadBackExactlyWithLineBreaksAndNoBreakSpaces) {
    auto grid = makeGrid(3, 3);
    // CR LF and the no-break space are stored and read back as given.
    const QString text = QStringLiteral("Dr. A\r\n10:00 Check\u00A0up");
    grid->setTextMatrix(2, 2, text);
    EXPECT_EQ(grid->textMatrix(2, 2), text);
    // gridDisplayText turns CR LF and a lone CR into LF for display and leaves the no-break space.
    EXPECT_EQ(ui::gridDisplayText(text), QStringLiteral("Dr. A\n10:00 Check\u00A0up"));
    EXPECT_EQ(ui::gridDisplayText("a\rb\nc"), "a\nb\nc");
}

TEST(GridCells, IndexesOutsideTheGridRaiseSubscriptOutOfRange) {
    auto grid = makeGrid(3, 2);
    // In a grid of 3 rows and 2 columns, each of these calls uses a row or column outside 0..2 or
    // 0..1, or a negative one.
    const std::vector<std::function<void()>> actions = {
        [&] { grid->textMatrix(-1, 0); },
        [&] { grid->textMatrix(3, 0); },
        [&] { grid->setTextMatrix(0, 2, ""); },
        [&] { grid->setRow(3); },
        [&] { grid->colWidth(2); },
        [&] { grid->setRowData(-1, 0); },
        [&] { grid->setMergeCol(5, true); },
    };
    for (const auto& action : actions) {
        EXPECT_EQ(errorNumber(action), 381);
    }
    // A negative width other than -1, which restores the default, is a value not allowed, so 380.
    // So is alignment 10.
    EXPECT_EQ(errorNumber([&] { grid->setColWidth(0, -2); }), 380);
    EXPECT_EQ(errorNumber([&] { grid->setCellAlignment(10); }), 380);
    // With no rows there is no current cell, so even reading its text raises 381.
    grid->setRows(0);
    EXPECT_EQ(errorNumber([&] { grid->text(); }), 381);
}

// ---------------------------------------------------------------------------------
// Current cell, selection and fill style

TEST(GridSelection, SettingRowOrColCollapsesTheSelection) {
    auto grid = makeGrid(10, 6);
    grid->setRow(2);
    grid->setCol(1);
    // RowSel and ColSel set the far corner of a selection that starts at the current cell 2,1.
    grid->setRowSel(5);
    grid->setColSel(4);
    EXPECT_EQ(grid->selection(), (GridBlock{2, 1, 5, 4}));
    // Setting the row collapses the selection to the new current cell 3,1.
    grid->setRow(3);
    EXPECT_EQ(grid->rowSel(), 3);
    EXPECT_EQ(grid->colSel(), 1);
    // The selection is reported with top less than bottom whichever way it runs, so row 3 to row 1
    // gives rows 1 to 3.
    grid->setRowSel(1);  // a selection may run upwards
    EXPECT_EQ(grid->selection(), (GridBlock{1, 1, 3, 1}));
    grid->setColSel(5);
    grid->setCol(2);
    // Setting the column collapses the selection in the same way, dropping the ColSel of 5.
    EXPECT_EQ(grid->selection(), (GridBlock{3, 2, 3, 2}));
}

TEST(GridSelection, EventsComeInOrderAndOnlyForChanges) {
    auto grid = makeGrid(10, 6);
    QStringList events;
    // Each handler reads the current row when its signal comes. leaveCell still sees the old row,
    // and enterCell already sees the new one.
    QObject::connect(grid.get(), &GridModel::leaveCell,
                     [&] { events << QStringLiteral("leave %1").arg(grid->row()); });
    QObject::connect(grid.get(), &GridModel::rowColChange, [&] { events << "rowcol"; });
    QObject::connect(grid.get(), &GridModel::enterCell,
                     [&] { events << QStringLiteral("enter %1").arg(grid->row()); });
    QObject::connect(grid.get(), &GridModel::selChange, [&] { events << "sel"; });

    grid->setRow(4);
    // From the starting row 1, one move gives leaveCell, rowColChange, enterCell and selChange in
    // that order.
    EXPECT_EQ(events, (QStringList{"leave 1", "rowcol", "enter 4", "sel"}));
    events.clear();
    // Setting the row it already has emits nothing.
    grid->setRow(4);
    EXPECT_TRUE(events.isEmpty());
    // Only the selection changed, so only selChange comes.
    grid->setRowSel(6);
    EXPECT_EQ(events, QStringList{"sel"});
    events.clear();
    // A shrink that moves the current cell from row 4 to the last row 2 emits the whole sequence,
    // as a move by the program does.
    grid->setRows(3);  // the current cell is moved into the smaller grid
    EXPECT_EQ(events, (QStringList{"leave 4", "rowcol", "enter 2", "sel"}));
}

TEST(GridSelection, FillStyleRepeatAppliesToEverySelectedCell) {
    auto grid = makeGrid(6, 5);
    grid->setRow(1);
    grid->setCol(1);
    grid->setRowSel(3);
    grid->setColSel(2);
    // With fill style repeat, text, colour, font and alignment setters act on every cell of the
    // selection, rows 1 to 3 and columns 1 to 2. The cells around it keep nothing.
    grid->setFillStyle(ui::flexFillRepeat);
    grid->setText("x");
    grid->setCellBackColor(0x00FF00);
    grid->setCellFontStrikeThrough(true);
    grid->setCellAlignment(ui::flexAlignRightTop);
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 5; ++c) {
            const bool inside = r >= 1 && r <= 3 && c >= 1 && c <= 2;
            EXPECT_EQ(grid->textMatrix(r, c), inside ? "x" : "") << r << "," << c;
            EXPECT_EQ(grid->effectiveBackColor(r, c) == 0x00FF00, inside) << r << "," << c;
            EXPECT_EQ(grid->effectiveFont(r, c).strikeOut(), inside) << r << "," << c;
            EXPECT_EQ(grid->effectiveAlignment(r, c) == ui::flexAlignRightTop, inside);
        }
    }
    // Back on single fill, only the current cell 1,1 changes, and 2,2 keeps the colour it got from
    // the repeat.
    grid->setFillStyle(ui::flexFillSingle);
    grid->setCellBackColor(0xFF);
    EXPECT_EQ(grid->effectiveBackColor(1, 1), 0xFF);
    EXPECT_EQ(grid->effectiveBackColor(2, 2), 0x00FF00);
}

TEST(GridSelection, UserSelectionIgnoresFixedCellsAndFollowsTheSelectionMode) {
    auto grid = makeGrid(10, 6);
    // A click on a fixed cell does not change the selection, which stays at the starting cell 1,1.
    grid->userSelectCell(0, 3, false);  // a header cell
    EXPECT_EQ(grid->selection(), (GridBlock{1, 1, 1, 1}));
    grid->userSelectCell(2, 2, false);
    // true extends the selection from the current cell 2,2 to the clicked one, and the current
    // cell stays where it was.
    grid->userSelectCell(5, 4, true);
    EXPECT_EQ(grid->row(), 2);
    EXPECT_EQ(grid->selection(), (GridBlock{2, 2, 5, 4}));
    // A drag to row 0 and column 9 is clamped to the first scrolling row 1 and the last column 5.
    // With the anchor at 2,2 that gives rows 1 to 2 and columns 2 to 5.
    grid->userExtendTo(0, 9);  // dragged past the edges: kept within the scrolling cells
    EXPECT_EQ(grid->selection(), (GridBlock{1, 2, 2, 5}));
    grid->setSelectionMode(ui::flexSelectionByRow);
    grid->userSelectCell(7, 3, false);
    // In row selection mode, one click selects all scrolling columns, 1 to 5, of the row.
    EXPECT_EQ(grid->selection(), (GridBlock{7, 1, 7, 5}));
}

TEST(GridSelection, KeyboardMovesSkipHiddenColumnsAndScrollIntoView) {
    auto grid = makeGrid(100, 6);
    // A view exactly ten standard rows high.
    grid->setViewportSize(QSize(400, grid->rowHeightPx(0) * 10));
    // A width of 0 hides column 2, so moving right from column 1 lands on column 3.
    grid->setColWidth(2, 0);
    grid->userSelectCell(1, 1, false);
    grid->userMove(GridModel::Move::Right, false);
    EXPECT_EQ(grid->col(), 3);
    // Last goes to the last row and also the last column, and scrolls just far enough to show it.
    grid->userMove(GridModel::Move::Last, false);
    EXPECT_EQ(grid->row(), 99);
    EXPECT_EQ(grid->topRow(), grid->maxTopRow());
    EXPECT_LE(grid->topRow(), 99);
    // Up with extend keeps the anchor at 99,5 and takes row 98 into the selection.
    grid->userMove(GridModel::Move::Up, true);
    EXPECT_EQ(grid->selection(), (GridBlock{98, 5, 99, 5}));
    grid->userMove(GridModel::Move::First, false);
    // First goes back to the first scrolling row and scrolls the view back to it.
    EXPECT_EQ(grid->topRow(), 1);
}

// ---------------------------------------------------------------------------------
// Formatting fall-back

TEST(GridFormatting, UnformattedCellsFollowTheGridsCurrentDefaults) {
    auto grid = makeGrid(4, 4);
    grid->setRow(2);
    grid->setCol(2);
    // Cell 2,2 gets colours of its own, and every other cell has none.
    grid->setCellBackColor(0x0000FF);
    grid->setCellForeColor(0x00FFFF);

    grid->setBackColor(0xFFFFFF);
    grid->setForeColor(0x000001);
    grid->setBackColorFixed(0x80FFFF);
    // Cells with no colour of their own take the grid's colours as they are when read, not as they
    // were when the cell was formatted.
    EXPECT_EQ(grid->effectiveBackColor(3, 3), 0xFFFFFF);
    EXPECT_EQ(grid->effectiveForeColor(3, 3), 0x000001);
    // Cells in a fixed row or fixed column take BackColorFixed instead of BackColor.
    EXPECT_EQ(grid->effectiveBackColor(0, 2), 0x80FFFF);  // fixed row
    EXPECT_EQ(grid->effectiveBackColor(3, 0), 0x80FFFF);  // fixed column
    grid->setBackColor(0xD0D0D0);
    EXPECT_EQ(grid->effectiveBackColor(3, 3), 0xD0D0D0);
    EXPECT_EQ(grid->effectiveBackColor(2, 2), 0x0000FF);  // own colour stays
    EXPECT_EQ(grid->effectiveForeColor(2, 2), 0x00FFFF);

    grid->setRow(3);
    // A cell whose colour was never set reads 0, which stands for no colour of its own.
    EXPECT_EQ(grid->cellBackColor(), 0);  // never set reads 0
    grid->setRow(2);
    grid->setCol(2);
    // Setting 0 removes the cell's own colour, so the cell follows the grid's current BackColor
    // again.
    grid->setCellBackColor(0);  // 0 gives the grid's colour back
    EXPECT_EQ(grid->effectiveBackColor(2, 2), 0xD0D0D0);
}

TEST(GridFormatting, FontPropertiesFallBackToTheGridFont) {
    auto grid = makeGrid(3, 3);
    grid->setRow(1);
    grid->setCol(1);
    // Cell 1,1 gets italic of its own. The grid font set next turns bold on for every cell, this
    // one included, because its bold was never set.
    grid->setCellFontItalic(true);
    QFont bold = grid->font();
    bold.setBold(true);
    grid->setFont(bold);
    EXPECT_TRUE(grid->effectiveFont(2, 2).bold());
    EXPECT_TRUE(grid->effectiveFont(1, 1).italic());
    EXPECT_TRUE(grid->effectiveFont(1, 1).bold());
    // Bold set on the cell itself wins over the grid font.
    grid->setCellFontBold(false);
    EXPECT_FALSE(grid->effectiveFont(1, 1).bold());
    grid->setFontSize(12);
    EXPECT_DOUBLE_EQ(grid->effectiveFont(1, 1).pointSizeF(), 12.0);
    // Unless set otherwise, a cell's text style is flat.
    EXPECT_EQ(grid->effectiveTextStyle(1, 1), ui::flexTextFlat);
}

TEST(GridFormatting, ColoursConvertFromBlueGreenRedAndSystemValues) {
    // Colour values are blue-green-red: the low byte is red, so 0xA0FF is red 255 and green 160.
    // The reverse packs 144,192,255 as 0xFFC090.
    EXPECT_EQ(ui::colorFromVb(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ui::colorFromVb(0xA0FF), QColor(255, 160, 0));
    EXPECT_EQ(ui::vbFromColor(QColor(144, 192, 255)), 0xFFC090);
    // A system colour value is not read as blue-green-red but taken from the application's
    // palette.
    EXPECT_TRUE(ui::isSystemColor(ui::vbcolor::kButtonFace));
    EXPECT_EQ(ui::colorFromVb(ui::vbcolor::kButtonFace),
              QGuiApplication::palette().color(QPalette::Button));
}

// ---------------------------------------------------------------------------------
// Merging

struct MergeCase {
    // Changes made on top of the common setup, the cell asked about, and the merged block it must
    // be in.
    const char* name;
    std::function<void(GridModel&)> setup;
    int row;
    int col;
    GridBlock expected;
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const MergeCase& c, std::ostream* os) {
    *os << c.name;
}

class GridMerging : public ::testing::TestWithParam<MergeCase> {};

TEST_P(GridMerging, FindsTheBlockOfACell) {
    const MergeCase& c = GetParam();
    // A filled grid gives every cell a different text "r,c", so only the texts that a case sets
    // equal can merge. Column 2 is the only merge column unless a case marks another.
    auto grid = makeGrid(8, 5, true);
    grid->setMergeCells(ui::flexMergeRestrictColumns);
    grid->setMergeCol(2, true);
    c.setup(*grid);
    EXPECT_EQ(grid->mergedBlock(c.row, c.col), c.expected);
}

namespace {

// Writes the texts from row 0 down, so the first entry lands in the fixed row.
void setColumn(GridModel& g, int col, const QStringList& texts) {
    for (int r = 0; r < texts.size(); ++r) {
        g.setTextMatrix(r, col, texts[r]);
    }
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    Cases, GridMerging,
    ::testing::Values(MergeCase{"EqualTextsMergeDownAMergeColumn",
                                [](GridModel& g) {
                                    // Rows 2 to 4 hold "X", so cell 3,2 lies in the block of rows
                                    // 2 to 4.
                                    setColumn(g, 2, {"H", "a", "X", "X", "X", "b"});
                                },
                                3, 2, GridBlock{2, 2, 4, 2}},
                      MergeCase{"NeverMergesWhenSwitchedOff",
                                [](GridModel& g) {
                                    setColumn(g, 2, {"H", "X", "X"});
                                    g.setMergeCells(ui::flexMergeNever);
                                },
                                1, 2, GridBlock{1, 2, 1, 2}},
                      MergeCase{"OnlyInColumnsThatMayMerge",
                                [](GridModel& g) {
                                    setColumn(g, 3, {"H", "X", "X"});
                                },
                                1, 3, GridBlock{1, 3, 1, 3}},
                      MergeCase{"EmptyCellsNeverMerge",
                                [](GridModel& g) {
                                    // Empty cells never join, not even each other, so row 2 stands
                                    // alone.
                                    setColumn(g, 2, {"H", "X", "", "", "X"});
                                },
                                2, 2, GridBlock{2, 2, 2, 2}},
                      MergeCase{"AnEmptyCellEndsABlock",
                                [](GridModel& g) {
                                    // The empty row 3 ends the block, so rows 1 and 2 merge and
                                    // row 4 stays apart.
                                    setColumn(g, 2, {"H", "X", "X", "", "X"});
                                },
                                1, 2, GridBlock{1, 2, 2, 2}},
                      MergeCase{"FixedAndScrollingCellsStayApart",
                                [](GridModel& g) {
                                    // The fixed row 0 holds the same "X" but does not join the
                                    // scrolling rows 1 and 2.
                                    setColumn(g, 2, {"X", "X", "X"});
                                },
                                1, 2, GridBlock{1, 2, 2, 2}},
                      MergeCase{"NoDependencyOnTheColumnToTheLeft",
                                [](GridModel& g) {
                                    // Column 1 is a merge column with all texts different. Column
                                    // 2 still merges rows 1 to 3, so its merging does not depend
                                    // on the column to its left.
                                    setColumn(g, 1, {"H", "p", "q", "r"});
                                    setColumn(g, 2, {"H", "X", "X", "X"});
                                    g.setMergeCol(1, true);
                                },
                                2, 2, GridBlock{1, 2, 3, 2}},
                      MergeCase{"EqualTextsMergeAlongAMergeRow",
                                [](GridModel& g) {
                                    g.setTextMatrix(0, 1, "Mon");
                                    g.setTextMatrix(0, 2, "Mon");
                                    g.setTextMatrix(0, 3, "Mon");
                                    g.setTextMatrix(0, 4, "Tue");
                                    g.setMergeRow(0, true);
                                    // Along the merge row 0, columns 1 to 3 hold "Mon" and merge,
                                    // and "Tue" in column 4 stays apart.
                                    g.setMergeCells(ui::flexMergeRestrictRows);
                                },
                                0, 2, GridBlock{0, 1, 0, 3}},
                      MergeCase{"ARowMergeKeepsItsCellsOutOfColumnMerges",
                                [](GridModel& g) {
                                    setColumn(g, 2, {"H", "X", "X", "X"});
                                    g.setTextMatrix(2, 3, "X");
                                    // Row 2 is a merge row, which takes it out of column 2's
                                    // block. Rows 1 and 3 then no longer touch, and 1,2 stands
                                    // alone.
                                    g.setMergeRow(2, true);
                                },
                                1, 2, GridBlock{1, 2, 1, 2}},
                      MergeCase{"ChangedTextSplitsABlock",
                                [](GridModel& g) {
                                    setColumn(g, 2, {"H", "X", "X", "X"});
                                    // The block is asked for once before the change, so the next
                                    // change must split a block already worked out.
                                    EXPECT_EQ(g.mergedBlock(1, 2), (GridBlock{1, 2, 3, 2}));
                                    g.setTextMatrix(2, 2, "Y");
                                },
                                3, 2, GridBlock{3, 2, 3, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridMergingLarge, ACalendarSizedColumnMergesInOnePass) {
    // 673 rows and 21 columns, with r / 4 giving groups of four equal texts down every merge
    // column.
    auto grid = makeGrid(673, 21);
    grid->setMergeCells(ui::flexMergeRestrictColumns);
    for (int c = 1; c < 21; ++c) {
        grid->setMergeCol(c, true);
        for (int r = 1; r < 673; ++r) {
            grid->setTextMatrix(r, c, QStringLiteral("appointment %1").arg(r / 4));
        }
    }
    // Rows 668 to 671 all give 167, so they form one block. Row 672 alone gives 168 and, as the
    // last row, stays a single cell.
    EXPECT_EQ(grid->mergedBlock(670, 20), (GridBlock{668, 20, 671, 20}));
    EXPECT_EQ(grid->mergedBlock(672, 20), (GridBlock{672, 20, 672, 20}));
    // Rows 4 to 7 give 1, and rows 1 to 3 give 0, a separate block.
    EXPECT_EQ(grid->mergedBlock(5, 1), (GridBlock{4, 1, 7, 1}));
}

// ---------------------------------------------------------------------------------
// Sizes

struct TwipsCase {
    // A twips-per-pixel factor and a size in twips to set and read back.
    double twipsPerPixel;
    int twips;
};

class GridTwips : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(GridTwips, WidthsAndHeightsReadBackExactly) {
    const TwipsCase& c = GetParam();
    auto grid = makeGrid(3, 3);
    grid->setTwipsPerPixel(c.twipsPerPixel, c.twipsPerPixel);
    grid->setColWidth(1, c.twips);
    grid->setRowHeight(2, c.twips);
    // The twips read back are exactly those set, not a value rounded through pixels.
    EXPECT_EQ(grid->colWidth(1), c.twips);
    EXPECT_EQ(grid->rowHeight(2), c.twips);
    // Pixels are the twips divided by the factor and rounded: 812 / 15 is 54.13, giving 54, and 7
    // / 15 is 0.47, giving 0.
    EXPECT_EQ(grid->colWidthPx(1), qRound(c.twips / c.twipsPerPixel));
    EXPECT_EQ(grid->rowHeightPx(2), qRound(c.twips / c.twipsPerPixel));
}

INSTANTIATE_TEST_SUITE_P(Sizes, GridTwips,
                         ::testing::Values(TwipsCase{15.0, 650}, TwipsCase{15.0, 812},
                                           TwipsCase{15.0, 2745}, TwipsCase{15.0, 7},
                                           TwipsCase{15.0, 0}, TwipsCase{12.0, 650},
                                           TwipsCase{12.0, 2745}));

TEST(GridSizes, MinusOneRestoresTheDefaultAndZeroHidesWithoutLosingData) {
    auto grid = makeGrid(4, 5, true);
    // Row 0 has never been sized, so its height is the standard one.
    const int standardHeight = grid->rowHeight(0);
    grid->setRowHeight(1, 900);
    // -1 gives the row the standard height back.
    grid->setRowHeight(1, -1);
    EXPECT_EQ(grid->rowHeight(1), standardHeight);
    EXPECT_EQ(grid->colWidth(2), ui::kGridDefaultColWidthTwips);

    // A width of 0 hides the column but keeps its texts.
    grid->setColWidth(2, 0);
    EXPECT_EQ(grid->colWidth(2), 0);
    EXPECT_EQ(grid->textMatrix(1, 2), "1,2");
    const int hiddenAt = grid->colPosPx(2);
    // The hidden column takes no pixels, so column 3 starts where column 2 does, and a hit there
    // finds column 3.
    EXPECT_EQ(grid->colPosPx(3), hiddenAt);
    EXPECT_EQ(grid->colAtPx(hiddenAt), 3);  // the hidden column is never hit
    grid->setColWidth(2, -1);
    // -1 restores the default width, so the same pixel hits column 2 again.
    EXPECT_EQ(grid->colAtPx(hiddenAt), 2);
}

TEST(GridSizes, CellPlacesFollowScrolling) {
    auto grid = makeGrid(50, 4);
    grid->setColWidth(0, 600);
    grid->setColWidth(1, 1500);
    for (int r = 0; r < 50; ++r) {
        grid->setRowHeight(r, 300);
    }
    // A view 300 by 200 pixels, with all rows 300 twips (20 pixels) high.
    grid->setViewportSize(QSize(300, 200));
    grid->setRow(12);
    grid->setCol(2);
    grid->setTopRow(10);
    // With top row 10, the current row 12 lies below the fixed row's 300 twips and rows 10 and 11,
    // at 300 + 600 = 900.
    EXPECT_EQ(grid->cellTop(), 300 + 2 * 300);
    // Column 2 starts after column 0 (600) and column 1 (1500), because no columns are scrolled.
    EXPECT_EQ(grid->cellLeft(), 600 + 1500);
    EXPECT_EQ(grid->cellWidth(), ui::kGridDefaultColWidthTwips);
    EXPECT_EQ(grid->cellHeight(), 300);
    // The top row is placed right under the fixed row.
    EXPECT_EQ(grid->rowPos(10), 300);
    EXPECT_EQ(grid->rowAtPx(grid->rowPosPx(12) + 1), 12);
    // A pixel inside the fixed row finds row 0, whatever the scrolling.
    EXPECT_EQ(grid->rowAtPx(5), 0);  // the fixed row stays at the top
}

TEST(GridSizes, WrappedTextNeedsAHigherRow) {
    auto grid = makeGrid(3, 3);
    grid->setColWidth(1, 1500);
    grid->setTextMatrix(1, 1, "short");
    grid->setTextMatrix(2, 1, "a long text that needs several lines in a narrow column");
    // A single line needs some height, and no more than a standard row.
    const int oneLine = grid->cellTextHeightTwips(1, 1);
    EXPECT_GT(oneLine, 0);
    EXPECT_LE(oneLine, grid->rowHeight(0));
    // In a 1500-twip column, the long text wraps to more than two lines.
    EXPECT_GT(grid->cellTextHeightTwips(2, 1), 2 * oneLine);
    grid->setTextMatrix(1, 1, "one\r\ntwo\r\nthree");
    // Three lines given by line breaks need about three single lines, with an allowance of 45
    // twips per line.
    EXPECT_GE(grid->cellTextHeightTwips(1, 1), 3 * (oneLine - 45));
    // An empty cell needs no height.
    EXPECT_EQ(grid->cellTextHeightTwips(0, 2), 0);  // empty
}

// ---------------------------------------------------------------------------------
// Scrolling and redraw

TEST(GridScrolling, TopRowStaysWithinTheScrollingLimits) {
    auto grid = makeGrid(40, 3);
    int scrolls = 0;
    QObject::connect(grid.get(), &GridModel::scroll, [&] { ++scrolls; });
    // Before a view size is set, any existing row may be the top row.
    grid->setTopRow(39);  // no view yet: any row
    EXPECT_EQ(grid->topRow(), 39);
    // The fixed row cannot be the top row, so 0 becomes 1. Each of the two sets emits scroll.
    grid->setTopRow(0);
    EXPECT_EQ(grid->topRow(), 1);
    EXPECT_EQ(scrolls, 2);

    const int rowPx = grid->rowHeightPx(0);
    // A view of the header and ten rows. With the last row 39, the highest top row is 39 - 10 + 1
    // = 30, and at that top row 39 is the last row shown.
    grid->setViewportSize(QSize(200, rowPx * 11));  // header and ten rows
    grid->setTopRow(39);
    EXPECT_EQ(grid->topRow(), 30);
    EXPECT_EQ(grid->maxTopRow(), 30);
    EXPECT_EQ(grid->lastVisibleRow(), 39);
    // With 20 rows, the highest top row is 19 - 10 + 1 = 10, and the top row is pulled down to it.
    grid->setRows(20);
    EXPECT_EQ(grid->topRow(), 10);  // the limit follows the rows
    // Twelve fixed rows push the top row to 12, the first scrolling row.
    grid->setFixedRows(12);
    EXPECT_EQ(grid->topRow(), 12);
}

// A handler of the scroll event may read the top row's cells: the grid never reports a
// top row or left column it does not have, whatever shrinks it.
TEST(GridScrolling, TopRowAndLeftColumnAreAlwaysCellsTheGridHas) {
    const struct {
        const char* name;
        std::function<void(GridModel&)> shrink;
    } cases[] = {
        {"rows down to the header", [](GridModel& g) { g.setRows(1); }},
        {"no rows", [](GridModel& g) { g.setRows(0); }},
        {"columns down to the fixed one", [](GridModel& g) { g.setCols(1); }},
        {"all rows fixed", [](GridModel& g) { g.setFixedRows(40); }},
        {"header only, then scrolled",
         [](GridModel& g) {
             g.setRows(1);
             g.setTopRow(0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto grid = makeGrid(40, 6);
        grid->setViewportSize(QSize(100, grid->rowHeightPx(0) * 5));
        grid->setTopRow(20);
        grid->setLeftCol(3);
        // Runs from the scroll handler as well as after the shrink, so no scroll event ever
        // reports a top row or left column outside the grid.
        const auto inside = [&grid] {
            EXPECT_LT(grid->topRow(), std::max(grid->rows(), 1));
            EXPECT_LT(grid->leftCol(), std::max(grid->cols(), 1));
        };
        QObject::connect(grid.get(), &GridModel::scroll, inside);
        c.shrink(*grid);
        inside();
    }
    // A 1 by 1 grid with only fixed cells reports top row and left column 0.
    auto empty = makeGrid(1, 1);
    empty->setFixedRows(1);
    empty->setFixedCols(1);
    EXPECT_EQ(empty->topRow(), 0);
    EXPECT_EQ(empty->leftCol(), 0);
}

TEST(GridRedraw, NothingIsRepaintedWhileOffAndOnceWhenSwitchedOn) {
    auto grid = makeGrid(30, 5);
    int repaints = 0;
    int geometries = 0;
    QObject::connect(grid.get(), &GridModel::repaintNeeded, [&] { ++repaints; });
    QObject::connect(grid.get(), &GridModel::geometryNeeded, [&] { ++geometries; });
    // While redraw is off, no repaint or geometry signal comes, not for texts, colours, heights,
    // scrolling or even refresh.
    grid->setRedraw(false);
    grid->setRows(60);
    for (int r = 1; r < 60; ++r) {
        grid->setTextMatrix(r, 1, "x");
        grid->setRow(r);
        grid->setCellBackColor(0xFF);
        grid->setRowHeight(r, 400);
    }
    grid->setTopRow(20);
    grid->refresh();
    EXPECT_EQ(repaints, 0);
    EXPECT_EQ(geometries, 0);
    // Switching redraw back on emits each signal exactly once for all the changes made while it
    // was off. Switching it on again when it is already on emits nothing.
    grid->setRedraw(true);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(geometries, 1);
    grid->setRedraw(true);
    EXPECT_EQ(repaints, 1);
}

TEST(GridData, RowAndColumnDataHoldLongs) {
    auto grid = makeGrid(3, 3);
    grid->setColData(2, -1);
    // Row and column data hold the whole signed 32-bit range, from -1 up to the maximum. Data
    // never set reads 0.
    grid->setRowData(1, 2147483647);
    EXPECT_EQ(grid->colData(2), -1);
    EXPECT_EQ(grid->rowData(1), 2147483647);
    EXPECT_EQ(grid->colData(1), 0);
}

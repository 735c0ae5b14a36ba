/*
 * Tests how the print column is named and how the table colours are removed from the day plan
 * window.
 */
#include "output/print_column.h"

#include <gtest/gtest.h>

#include "platform/ui/grid_model.h"
#include "print_fixture.h"

namespace {

class PrintColumnTest : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        installPractice();
    }
};

TEST_F(PrintColumnTest, ThePrintColumnIsNamedByItsHeader) {
    showDay();
    // The number of fixed columns picks the print column; its header gives the name.
    window->GridFixedCols = static_cast<quint8>(colOf(2));
    EXPECT_EQ(output::ActualPrintColName(*window), "Raum 1");
    window->GridFixedCols = static_cast<quint8>(colOf(1));
    EXPECT_EQ(output::ActualPrintColName(*window), "Adler");
}

TEST_F(PrintColumnTest, RemovingTheColoursLeavesEveryCellInTheGridsColours) {
    addTermin("09:00", "10:00", 10, "D1;");
    showDay();
    ui::GridModel& grid = window->grid();
    // RemoveTableColors leaves the cursor at (0,0), sets the back colour to white and the grid
    // colour to grey, and turns redrawing back on. Every cell's back colour becomes 0.
    output::RemoveTableColors(*window);
    EXPECT_EQ(grid.row(), 0);
    EXPECT_EQ(grid.col(), 0);
    EXPECT_EQ(grid.backColor(), 0xFFFFFF);
    EXPECT_EQ(grid.gridColor(), 0xC0C0C0);
    EXPECT_TRUE(grid.redraw());
    for (int r = 0; r < grid.rows(); ++r) {
        for (int c = 0; c < grid.cols(); ++c) {
            grid.setRow(r);
            grid.setCol(c);
            EXPECT_EQ(grid.cellBackColor(), 0) << r << "," << c;
        }
    }
}

}  // namespace

/*
 * Tests the calendar window's print commands and the print column that a selection sets. With a
 * print-dialog opener installed before the window is built, the print button and both print menu
 * entries are enabled, and each opens the dialog for the current table mode. Without an opener,
 * all three are disabled.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QToolButton>

#include "window_fixture.h"

namespace {

TEST_F(CalendarWindowTest, PrintCommandsOpenThePrintDialogForTheViewShown) {
    QList<int> opened;
    calendar::setPrintDialogOpener([&](int mode) { opened << mode; });
    calendar::FrmTerminliste& w = window();
    ASSERT_TRUE(w.btnPrint->isEnabled());
    ASSERT_TRUE(w.menuPrint1->isEnabled());
    ASSERT_TRUE(w.menuPrint->isEnabled());
    w.btnPrint->click();
    w.menuPrint1->trigger();
    w.menuPrint->trigger();
    // Three opens, each with the mode of the view shown.
    EXPECT_EQ(opened, QList<int>(3, calendar::gTableMode));
}

TEST_F(CalendarWindowTest, WithoutAPrintDialogThePrintCommandsAreDisabled) {
    calendar::FrmTerminliste& w = window();
    EXPECT_FALSE(w.btnPrint->isEnabled());
    EXPECT_FALSE(w.menuPrint1->isEnabled());
    EXPECT_FALSE(w.menuPrint->isEnabled());
}

TEST_F(CalendarWindowTest, ASelectionChoosesThePrintColumnAndTheAppointment) {
    views.persons = {{0, 7}};  // the appointment 101 in row 1, column 2
    calendar::FrmTerminliste& w = window();
    w.Show_PageArrayPage(0);
    ui::GridModel& grid = w.grid();
    grid.setRow(1);
    grid.setCol(2);
    // Selecting row 1, column 2 makes that column the print column and selects appointment 101.
    // Column 0 then leaves GridFixedCols at the grid's one fixed column.
    EXPECT_EQ(w.GridFixedCols, 2);
    EXPECT_EQ(calendar::gSelectedTerminId, 101);
    grid.setCol(1);
    EXPECT_EQ(calendar::gSelectedTerminId, 0);  // an empty cell: no appointment
    grid.setCol(0);                             // never a fixed column
    EXPECT_EQ(w.GridFixedCols, grid.fixedCols());
}

}  // namespace

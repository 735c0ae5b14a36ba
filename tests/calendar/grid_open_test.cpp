// A double-click on a grid cell that holds an appointment opens it in the appointment
// window.
#include <utility>

#include "window_fixture.h"

namespace {

TEST_F(CalendarWindowTest, DoubleClickOnAnAppointmentOpensIt) {
    QList<std::pair<qint32, int>> opened;
    calendar::setTerminOpener([&opened](qint32 id, int mode) { opened.append({id, mode}); });
    calendar::FrmTerminliste& w = window();
    ui::GridModel& g = w.grid();
    g.setRows(4);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(1);
    w.TableCells.recreate(4, 3);
    w.TableCells.at(2, 1, 0) = 57;
    for (const auto& [row, col] : {std::pair{2, 1}, std::pair{2, 2}, std::pair{0, 1}}) {
        g.setRow(row);
        g.setCol(col);
        emit w.MSFlexGrid1->dblClick();
    }
    EXPECT_EQ(opened, (QList<std::pair<qint32, int>>{{57, 0}}));
}

}  // namespace

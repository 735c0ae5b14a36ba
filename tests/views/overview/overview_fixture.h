#pragma once

#include <QStringList>

#include "calendar/frm_terminliste.h"
#include "views/timeslot/week_view_fixture.h"

// The practice of the week views (week_view_fixture.h) with the pages of the overview
// views added: page 2 "Rough" (type 7, "D3;D4;", 7 days), 3 "Coarse" (type 10, "D3;D4;",
// 6 days), 4 "Year" (type 15, "D3;D4;"), 5 "Months" (type 16, no resources), 6 "Seq"
// (type 17, "D3;D4;", 7 days), 7 "Day seq" (type 18), 8 "All seq" (type 19).
class OverviewTest : public WeekViewTest {
  protected:
    void SetUp() override;

    static constexpr int kRoughPage = 2;
    static constexpr int kCoarsePage = 3;
    static constexpr int kYearPage = 4;
    static constexpr int kMonthsPage = 5;
    static constexpr int kSequencePage = 6;
    static constexpr int kDaySequencePage = 7;
    static constexpr int kAllSequencePage = 8;

    // Makes `page` the shown page, as the page tabs do before a layout.
    void showPage(int page);
    // The texts of a grid row from column 0.
    QStringList rowTexts(int row);
    qint32 cell(int row, int col, int value) { return window().TableCells.value(row, col, value); }
};

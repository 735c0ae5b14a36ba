// Creating and opening appointments from the cells of the overview views: which times,
// days and resource a selection hands to the appointment window, and what a double-click on
// a row label does.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "calendar/calendar_services.h"
#include "calendar/calendar_state.h"
#include "calendar/overview_views.h"
#include "core/date_formats.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "overview_fixture.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "views/overview/free_slot_table.h"
#include "views/overview/overview_view_set.h"

namespace {

class OverviewCellsTest : public OverviewTest {
  protected:
    void SetUp() override {
        OverviewTest::SetUp();
        calendar::setOverviewViews(&views_);
        vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); });
        calendar::setTerminCreator(
            [this](const calendar::NewTerminValues& v) { created.append(v); });
        calendar::setTerminOpener([this](qint32 id, int) { opened.append(id); });
    }
    void TearDown() override {
        calendar::setOverviewViews(nullptr);
        calendar::resetCalendarServices();
        vb::resetClock();
        core::gReadOnly = false;
        OverviewTest::TearDown();
    }

    // Selects the range from (r1, c1) to (r2, c2) as a mouse press and drag would.
    void select(int r1, int c1, int r2, int c2) {
        ui::GridModel& g = grid();
        g.setRow(r1);
        g.setCol(c1);
        g.setRowSel(r2);
        g.setColSel(c2);
        window().HandleCellSelection(r1, c1, 1, 0);
    }
    // A double-click on one cell, after the press that selects it.
    void doubleClick(int row, int col) {
        select(row, col, row, col);
        grid().setMouseCell(row, col);
        window().MSFlexGrid1_DblClick();
    }
    QString day(const QDate& date) { return date.toString(QStringLiteral("dd/MM/yyyy")); }

    overview::OverviewViewSet views_;
    QList<calendar::NewTerminValues> created;
    QList<qint32> opened;
};

// The day-wide views book from the day's start to its end over the selected days.
TEST_F(OverviewCellsTest, DayWideViewsBookTheSelectedDays) {
    // Rough list: day rows from Wednesday 16 December, resource columns 3 and 4.
    window().Show_PageArrayPage(kRoughPage);
    ASSERT_EQ(calendar::gTableMode, 7);
    select(2, 4, 4, 4);
    window().btnTerminsuche_Click();
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].Uhrzeit0, QStringLiteral("07:30"));
    EXPECT_EQ(created[0].Uhrzeit1, QStringLiteral("18:00"));
    EXPECT_EQ(created[0].myDate1, day(QDate(2026, 12, 17)));
    EXPECT_EQ(created[0].myDate2, day(QDate(2026, 12, 19)));
    EXPECT_EQ(created[0].DocRoomId, 4);
    EXPECT_EQ(created[0].TempPatId, -1);

    // Rough overview: resource rows, day columns; a range over two days of resource 4.
    window().Show_PageArrayPage(kCoarsePage);
    ASSERT_EQ(calendar::gTableMode, 10);
    int row4 = -1;
    for (int r = grid().fixedRows(); r < grid().rows(); ++r) {
        if (cell(r, 0, 1) == 4) {
            row4 = r;
        }
    }
    ASSERT_GT(row4, 0);
    const int first = grid().fixedCols();
    select(row4, first + 1, row4, first);
    window().menuCreateTermin_Click();
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1].myDate1,
              vb::Format(vb::Variant::fromDate(cell(0, first, 0)), core::gDateFormat));
    EXPECT_EQ(created[1].myDate2,
              vb::Format(vb::Variant::fromDate(cell(0, first + 1, 0)), core::gDateFormat));
    EXPECT_EQ(created[1].DocRoomId, 4);

    // Year plan of weeks: the days of the selected cells on the plan's resource.
    window().Show_PageArrayPage(kYearPage);
    ASSERT_EQ(calendar::gTableMode, 15);
    select(1, 3, 2, 4);  // Wednesday of week 51 to Thursday of week 52
    window().btnTerminsuche_Click();
    ASSERT_EQ(created.size(), 3);
    EXPECT_EQ(created[2].myDate1, day(QDate(2026, 12, 16)));
    EXPECT_EQ(created[2].myDate2, day(QDate(2026, 12, 24)));
    EXPECT_EQ(created[2].DocRoomId, window().SelectedResource);
    EXPECT_EQ(created[2].Uhrzeit0, QStringLiteral("07:30"));

    // Appointment sequences: the shown date from the day's start, on the current resource.
    window().Show_PageArrayPage(kSequencePage);
    ASSERT_EQ(calendar::gTableMode, 17);
    select(1, 5, 1, 5);
    window().btnTerminsuche_Click();
    ASSERT_EQ(created.size(), 4);
    EXPECT_EQ(created[3].Uhrzeit0, QStringLiteral("07:30"));
    EXPECT_EQ(created[3].Uhrzeit1, QString());
    EXPECT_EQ(created[3].myDate1, window().tbFormDate->text());
    EXPECT_EQ(created[3].DocRoomId, window().SelectedResource);
}

TEST_F(OverviewCellsTest, BookedCellsOpenAndRowLabelsShowTheirDay) {
    const int booked = addAppointment(QStringLiteral("2026-12-17 08:00"),
                                      QStringLiteral("2026-12-17 09:00"), QStringLiteral("D3;"));
    window().Show_PageArrayPage(kRoughPage);
    ASSERT_EQ(cell(2, 3, 0), booked);
    doubleClick(2, 3);
    EXPECT_EQ(opened, QList<qint32>{booked});
    EXPECT_TRUE(created.isEmpty());

    // A double-click on an empty cell opens a new appointment on that day and resource.
    doubleClick(3, 4);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].myDate1, day(QDate(2026, 12, 18)));
    EXPECT_EQ(created[0].DocRoomId, 4);

    // The row label of the rough list shows that day's plan.
    doubleClick(3, 0);
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_EQ(core::gCurrentDate, vb::toOleDate(QDate(2026, 12, 18)));
}

TEST_F(OverviewCellsTest, ResourceRowAndYearWeekLabelsShowTheWeekOfOneResource) {
    window().Show_PageArrayPage(kCoarsePage);
    int row4 = -1;
    for (int r = grid().fixedRows(); r < grid().rows(); ++r) {
        if (cell(r, 0, 1) == 4) {
            row4 = r;
        }
    }
    ASSERT_GT(row4, 0);
    doubleClick(row4, 0);
    EXPECT_EQ(window().SelectedResource, 4);
    EXPECT_EQ(calendar::gTableMode, 8);

    window().Show_PageArrayPage(kYearPage);
    doubleClick(2, 0);  // week 52
    EXPECT_EQ(core::gCurrentDate, vb::toOleDate(QDate(2026, 12, 21)));
    EXPECT_EQ(window().tbFormDate->text(), day(QDate(2026, 12, 21)));
    EXPECT_EQ(calendar::gTableMode, 8);
}

TEST_F(OverviewCellsTest, FreeSlotCellsBookTheStartOfTheirGap) {
    refdata::gResources[3].Marked = refdata::kTrue;
    addAppointment(QStringLiteral("2026-12-16 07:30"), QStringLiteral("2026-12-16 10:00"),
                   QStringLiteral("D3;"), 10);
    overview::Fill_GapTable(window(), QStringLiteral("16/12/2026"));
    ASSERT_EQ(calendar::gTableMode, 5);
    ASSERT_EQ(text(1, 1), QStringLiteral("10:00-18:15"));
    doubleClick(1, 1);
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created[0].Uhrzeit0, QStringLiteral("10:00"));
    EXPECT_EQ(created[0].Uhrzeit1, QStringLiteral("10:00"));
    EXPECT_EQ(created[0].myDate1, day(QDate(2026, 12, 16)));
    EXPECT_EQ(created[0].DocRoomId, 3);
    EXPECT_EQ(created[0].TerminTyp_Id, -1);

    // The creating commands book the gap's start too, for the person selected last.
    core::gSelectedPatId = 11;
    select(1, 1, 1, 1);
    window().btnTerminsuche_Click();
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1].Uhrzeit0, QStringLiteral("10:00"));
    EXPECT_EQ(created[1].TempPatId, 11);
}

TEST_F(OverviewCellsTest, AReadOnlyWorkstationCreatesNothingButOpensBookings) {
    const int booked = addAppointment(QStringLiteral("2026-12-17 08:00"),
                                      QStringLiteral("2026-12-17 09:00"), QStringLiteral("D3;"));
    window().Show_PageArrayPage(kRoughPage);
    core::gReadOnly = true;
    PromptScript prompts;
    prompts.expectMessage(QStringLiteral("This station is read only."));
    select(3, 3, 3, 3);
    window().btnTerminsuche_Click();
    EXPECT_TRUE(created.isEmpty());
    doubleClick(2, 3);
    EXPECT_EQ(opened, QList<qint32>{booked});
    EXPECT_EQ(prompts.pending(), 0u);
}

}  // namespace

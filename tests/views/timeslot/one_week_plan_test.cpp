/*
 * Tests for the one-week plan: InitWeekTable lays the grid out and Fill_WeekTable fills it. The
 * layout has three fixed rows (weekday, date, resource name), a time column, and one block per day
 * with a column for each resource of the page, or for one picked resource. A fill writes
 * appointment ids into TableCells, and also sets texts, colours, print lines and the title. The
 * layout must come before any fill. Several tests lay out once and refill to see options and
 * one-fill flags take effect.
 */
#include "views/timeslot/one_week_plan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>

#include "calendar/calendar_state.h"
#include "calendar/time_slot_views.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "platform/ui/scope_guard.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/time_slot_view_set.h"
#include "week_view_fixture.h"

namespace {

class OneWeekPlanTest : public WeekViewTest {
  protected:
    // Lays out the page's one-week plan (all its resources, or one) and fills it.
    void showWeek(qint16 resIndex = -1) {
        timeslot::InitWeekTable(window(), resIndex);
        timeslot::Fill_WeekTable(window(), resIndex);
    }
    // TableCells layer 0 holds a slot cell's appointment id, 0 when empty. In row 0, layer 0 holds
    // the day's date serial and layer 1 its resource.
    qint32 cellId(int row, int col) { return window().TableCells.value(row, col, 0); }
    // Print lines head each day with its text, two spaces and 30 '=' signs.
    static QString heading(const QString& text) {
        return text + QStringLiteral("  ") + QString(30, QLatin1Char('='));
    }
};

TEST_F(OneWeekPlanTest, SevenDayBlocksOfThePageResources) {
    // Thursday 17/12, half an hour from 08:00, for resource 5.
    const int thursdayAppointment =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 08:30"),
                       QStringLiteral("D5;"));
    showWeek();

    // 1 time column + 7 days × 2 page resources = 15 columns. Slot rows start at 07:30 in row 3.
    EXPECT_EQ(calendar::gTableMode, 9);
    EXPECT_EQ(grid().cols(), 15);  // the time column and 7 x (3, 5)
    EXPECT_EQ(grid().fixedRows(), 3);
    EXPECT_EQ(grid().fixedCols(), 1);
    // The picker selects its first entry, the one for all resources.
    EXPECT_EQ(window().SelectedResource, -1);
    // GridCol records each resource's Monday column: resource 3 is first in each block and
    // resource 5 second.
    EXPECT_EQ(refdata::gResources[3].GridCol, 1);
    EXPECT_EQ(refdata::gResources[5].GridCol, 2);
    EXPECT_EQ(text(2, 0), QStringLiteral("Time"));
    EXPECT_EQ(text(3, 0), QStringLiteral("07:30"));

    // Resource 5 on Thursday: 2 + 3 x 2.
    EXPECT_EQ(grid().colData(8), 5);
    EXPECT_EQ(text(0, 8), QStringLiteral("Thu"));
    EXPECT_EQ(text(1, 8), QStringLiteral("17/12"));
    // The name whole, on as many lines as the narrow column needs.
    EXPECT_EQ(text(2, 8).remove(QLatin1Char('\n')), QStringLiteral("Room 1"));
    EXPECT_EQ(window().TableCells.value(0, 8, 0), serialOf(QDate(2026, 12, 17)));
    EXPECT_EQ(window().TableCells.value(0, 8, 1), 5);
    // The end is exclusive: 08:00 and 08:15 carry the id, 08:30 does not. The first row's text is
    // "*".
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), 8), thursdayAppointment);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:15")), 8), thursdayAppointment);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:30")), 8), 0);
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 8), QStringLiteral("*"));
    for (int col = 1; col < grid().cols(); ++col) {
        if (col != 8) {
            EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), col), 0) << "column " << col;
        }
    }
    // The resource colour of its header.
    EXPECT_EQ(backColor(2, 1), 0xFF0000);
}

TEST_F(OneWeekPlanTest, TheWeekAndItsNumberComeFromTheMonday) {
    struct Case {
        QDate shown;
        const char* calendarWeek;
        const char* monday;
    };
    // Each shown date maps to its week's Monday. 30/12/2026 and Sunday 3/1/2027 both fall in the
    // week of 28/12/2026, CW53, while 4/1/2027 starts CW1.
    const std::vector<Case> cases = {
        {QDate(2026, 12, 16), "CW51", "14/12/2026"},
        {QDate(2026, 12, 30), "CW53", "28/12/2026"},
        {QDate(2027, 1, 3), "CW53", "28/12/2026"},
        {QDate(2027, 1, 4), "CW1", "04/01/2027"},
    };
    // One layout serves every refill; only the shown date changes between fills.
    timeslot::InitWeekTable(window(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toString().toStdString());
        showDate(c.shown);
        timeslot::Fill_WeekTable(window(), -1);
        EXPECT_EQ(text(0, 0), QString::fromLatin1(c.calendarWeek));
        EXPECT_TRUE(window().PrintTitle.endsWith(QString::fromLatin1(c.monday)))
            << window().PrintTitle.toStdString();
        EXPECT_EQ(text(0, 1), QStringLiteral("Mon"));
        EXPECT_EQ(window().TableCells.value(0, 1, 0),
                  serialOf(QDate::fromString(QString::fromLatin1(c.monday),
                                             QStringLiteral("dd/MM/yyyy"))));
    }
    // After the loop, the title is that of the last case's week.
    EXPECT_EQ(window().PrintTitle, QStringLiteral("Week > 04/01/2027"));
    EXPECT_EQ(window().windowTitle().contains(QStringLiteral("Week > 04/01/2027")), true);
}

TEST_F(OneWeekPlanTest, DaysNotWorkedAreHiddenAndWorkedWeekendsMarked) {
    showWeek();
    // Saturday's columns 11–12 stay visible, with the header marked in kFullHourColor. Sunday's
    // 13–14 are hidden at width 0. Friday is visible but unmarked.
    const std::vector<int> saturday = {11, 12};
    const std::vector<int> sunday = {13, 14};
    for (int col : saturday) {
        EXPECT_GT(grid().colWidth(col), 0);
        EXPECT_EQ(backColor(0, col), timeslot::kFullHourColor);
        EXPECT_EQ(text(0, col), QStringLiteral("Sat"));
    }
    for (int col : sunday) {
        EXPECT_EQ(grid().colWidth(col), 0);
        EXPECT_NE(backColor(0, col), timeslot::kFullHourColor);
    }
    EXPECT_NE(backColor(0, 9), timeslot::kFullHourColor);  // Friday
    EXPECT_GT(grid().colWidth(9), 0);
    // The visible columns share the width evenly.
    EXPECT_EQ(grid().colWidth(1), grid().colWidth(12));
}

TEST_F(OneWeekPlanTest, AnAppointmentOverNightFillsBothDaysWithOnePrintLine) {
    const int id =
        addAppointment(QStringLiteral("2026-12-14 17:00"), QStringLiteral("2026-12-15 09:00"));
    showWeek();

    // Columns 1 and 3 are resource 3's Monday and Tuesday. The id fills Monday from 17:00 to the
    // last slot row and Tuesday from row 3 through 08:45. Printing still gives one line, under
    // Monday, with the end date written out.
    const int monday = 1;
    const int tuesday = 3;
    for (int row = rowOf(QStringLiteral("17:00")); row <= kLastRow; ++row) {
        EXPECT_EQ(cellId(row, monday), id) << "Monday row " << row;
    }
    EXPECT_EQ(cellId(rowOf(QStringLiteral("16:45")), monday), 0);
    for (int row = 3; row <= rowOf(QStringLiteral("08:45")); ++row) {
        EXPECT_EQ(cellId(row, tuesday), id) << "Tuesday row " << row;
    }
    EXPECT_EQ(cellId(rowOf(QStringLiteral("09:00")), tuesday), 0);
    EXPECT_EQ(printLines(),
              (QStringList{QStringLiteral("Week > 14/12/2026"), QString(),
                           heading(QStringLiteral("Mon, 14/12/2026")),
                           QStringLiteral("17:00 - 15/12/2026 09:00     [Dr. Adler] *")}));
}

TEST_F(OneWeekPlanTest, AnAppointmentEndingAtMidnightWritesNothingIntoTheNextDay) {
    const int id =
        addAppointment(QStringLiteral("2026-12-14 17:00"), QStringLiteral("2026-12-15 00:00"));
    // Starts on the Sunday before the shown week, for resource 5.
    const int early = addAppointment(QStringLiteral("2026-12-13 20:00"),
                                     QStringLiteral("2026-12-14 08:00"), QStringLiteral("D5;"));
    showWeek();
    // Ending exactly at 00:00 fills Monday up to its last row and leaves every Tuesday slot of
    // resource 3 empty.
    EXPECT_EQ(cellId(kLastRow, 1), id);
    for (int row = 3; row <= kLastRow; ++row) {
        EXPECT_EQ(cellId(row, 3), 0) << "Tuesday row " << row;
    }
    // Begun on the Sunday before: Monday from the first slot row.
    EXPECT_EQ(cellId(3, 2), early);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("07:45")), 2), early);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), 2), 0);
}

TEST_F(OneWeekPlanTest, DayBlocksComeFromTheLayoutWhenTheListRepeatsAResource) {
    // Naming D3 twice gives three columns per day: 1 + 7 × 3 = 22.
    refdata::gPages[0].Resources = QStringLiteral("D3;D5;D3;");
    showWeek();
    ASSERT_EQ(grid().cols(), 22);
    const std::vector<std::pair<int, const char*>> days = {
        {1, "Mon"}, {2, "Mon"}, {3, "Mon"}, {4, "Tue"}, {6, "Tue"}, {7, "Wed"}, {21, "Sun"}};
    for (const auto& [col, weekday] : days) {
        EXPECT_EQ(text(0, col), QString::fromLatin1(weekday)) << "column " << col;
    }
    // Column 3 is still Monday and column 4 is Tuesday, so the blocks follow the list's length,
    // not its count of distinct resources.
    EXPECT_EQ(window().TableCells.value(0, 3, 0), serialOf(QDate(2026, 12, 14)));
    EXPECT_EQ(window().TableCells.value(0, 4, 0), serialOf(QDate(2026, 12, 15)));
    // A resource named twice keeps its later Monday column.
    EXPECT_EQ(refdata::gResources[3].GridCol, 3);
}

TEST_F(OneWeekPlanTest, APickedResourceGivesOneColumnPerDay) {
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-15 08:30"),
                   QStringLiteral("D3;"));
    const int room = addAppointment(QStringLiteral("2026-12-15 08:00"),
                                    QStringLiteral("2026-12-15 08:30"), QStringLiteral("D5;"));
    // Picking resource 5 gives the time column plus one column per day, 8 in all. Resource 3 gets
    // no column, so its GridCol is 0 and its appointment stays out of the cells and the print
    // lines.
    showWeek(5);
    EXPECT_EQ(window().SelectedResource, 5);
    EXPECT_EQ(grid().cols(), 8);
    EXPECT_EQ(refdata::gResources[3].GridCol, 0);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), 2), room);
    EXPECT_EQ(printLines().size(), 4);  // title, blank, heading, the room's appointment
}

TEST_F(OneWeekPlanTest, TheOverlapRulesDecideSharedCells) {
    // The last argument true marks the pattern entry. The booking and the Tuesday pair belong to
    // persons 10 and 11.
    const int pattern =
        addAppointment(QStringLiteral("2026-12-14 09:00"), QStringLiteral("2026-12-14 09:30"),
                       QStringLiteral("D3;"), 0, 0, true);
    const int booking =
        addAppointment(QStringLiteral("2026-12-14 09:00"), QStringLiteral("2026-12-14 09:15"),
                       QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-15 10:00"), QStringLiteral("2026-12-15 10:15"),
                   QStringLiteral("D3;"), 10);
    const int second =
        addAppointment(QStringLiteral("2026-12-15 10:00"), QStringLiteral("2026-12-15 10:15"),
                       QStringLiteral("D3;"), 11);
    showWeek();
    // The pattern slot is read first and replaced by the booking where they meet.
    EXPECT_EQ(cellId(rowOf(QStringLiteral("09:00")), 1), booking);
    EXPECT_EQ(text(rowOf(QStringLiteral("09:00")), 1), QStringLiteral("Muster, Erika"));
    // Past the booking's 09:15 end, the pattern shows again with its "||" follow-up mark.
    EXPECT_EQ(cellId(rowOf(QStringLiteral("09:15")), 1), pattern);
    EXPECT_EQ(text(rowOf(QStringLiteral("09:15")), 1), QStringLiteral("||"));
    // Two persons at once: both texts, the later one's id.
    EXPECT_EQ(text(rowOf(QStringLiteral("10:00")), 3),
              QStringLiteral(">< Beispiel, Hans >< Muster, Erika"));
    EXPECT_EQ(cellId(rowOf(QStringLiteral("10:00")), 3), second);
}

TEST_F(OneWeekPlanTest, FollowUpRowsAndMergedRows) {
    // One 45-minute type 2 appointment for person 10 on two resources. Its first row always shows
    // the full text. gFillSubsequentCelldetails 0–3 picks what the 08:15 and 08:30 rows show:
    // bars, services with the person, services only, or nothing. With merging on, every row
    // carries the full text.
    addAppointment(QStringLiteral("2026-12-14 08:00"), QStringLiteral("2026-12-14 08:45"),
                   QStringLiteral("D3;U7;"), 10, 2);
    struct Case {
        const char* title;
        int option;
        bool merge;
        const char* secondRow;
    };
    const QString full = QStringLiteral("Control\u00A0Muster, Erika : Mas");
    const std::vector<Case> cases = {
        {"bars", 0, false, "||"},
        {"services and person", 1, false, "= Mas  Muster, Erika"},
        {"services", 2, false, "= Mas"},
        {"nothing", 3, false, ""},
        {"merged rows carry the full text", 0, true, nullptr},
    };
    // Laid out once; each case only refills with its own options.
    timeslot::InitWeekTable(window(), -1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        core::gFillSubsequentCelldetails = c.option;
        core::gTableMergeRows = c.merge;
        timeslot::Fill_WeekTable(window(), -1);
        // A null secondRow means the follow-up rows must equal the full text.
        const QString second = c.secondRow ? QString::fromUtf8(c.secondRow) : full;
        EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1), full);
        EXPECT_EQ(text(rowOf(QStringLiteral("08:15")), 1), second);
        EXPECT_EQ(text(rowOf(QStringLiteral("08:30")), 1), second);
        // The type's colour.
        EXPECT_EQ(backColor(rowOf(QStringLiteral("08:30")), 1), 0x00FF00);
    }
}

// In a narrow window a date is wider than its column: without merging, the weekday and
// the date span their day's block as merging shows them, so "14/12" is not cut to "14/1";
// the columns keep their widths. Once the window is wide enough, each column shows its own.
TEST_F(OneWeekPlanTest, DatesWiderThanTheirColumnSpanTheDayBlock) {
    // The window's resize fits the grid through the views the program installs.
    timeslot::TimeSlotViewSet views;
    calendar::setTimeSlotViews(&views);
    // views is a local, so the global pointer is cleared on every way out of the test, including
    // an early return from a failed ASSERT.
    const ui::ScopeExit uninstall([] { calendar::setTimeSlotViews(nullptr); });
    core::gTableMergeRows = false;
    window().resize(420, 600);
    window().show();
    // Lets the show and resize events run, so the installed views fit the grid before the week is
    // filled.
    QApplication::processEvents();
    showWeek();
    // With two resources per day, Monday's block is columns 1–2 and Tuesday's starts at column 3.
    const int monday = 1, tuesday = 3;  // the blocks of (3, 5)
    ASSERT_EQ(text(1, monday), QStringLiteral("14/12"));
    const int width = grid().colWidth(monday);
    EXPECT_EQ(width, window().StdColWidth - 5);
    // Precondition: the date must really be wider than one column, or the span checks below would
    // prove nothing.
    ASSERT_GT(grid().cellTextWidthTwips(1, monday), width);
    for (int row : {0, 1}) {
        SCOPED_TRACE(row);
        const ui::GridBlock block = grid().mergedBlock(row, monday);
        EXPECT_EQ(block.left, monday);
        EXPECT_EQ(block.right, monday + 1);
        EXPECT_GE(grid().colWidth(monday) + grid().colWidth(monday + 1),
                  grid().cellTextWidthTwips(row, monday));
        EXPECT_EQ(grid().mergedBlock(row, tuesday).left, tuesday);
    }
    // The resources and the appointments keep their own cells.
    EXPECT_EQ(grid().mergedBlock(2, monday).right, monday);
    EXPECT_EQ(grid().colWidth(monday), width);

    // Widening refits the grid through the resize event. Once the date fits, its cell is no longer
    // spanned.
    window().resize(1600, 600);
    QApplication::processEvents();
    ASSERT_LE(grid().cellTextWidthTwips(1, monday), grid().colWidth(monday));
    EXPECT_EQ(grid().mergedBlock(1, monday).right, monday);
}

TEST_F(OneWeekPlanTest, ColumnsWithoutBookingsAreHiddenOnRequest) {
    // Monday's Dr. Adler column has a person's booking and stays. Tuesday's Room 1 holds only a
    // type 6 entry and Monday's Room 1 holds nothing, so both are hidden, though the hidden cell
    // still gets its text.
    core::gHide_XXXXX_Cols = true;
    addAppointment(QStringLiteral("2026-12-14 08:00"), QStringLiteral("2026-12-14 08:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-15 08:30"),
                   QStringLiteral("D5;"), 0, 6);
    showWeek();
    EXPECT_GT(grid().colWidth(1), 0);  // Monday, Dr. Adler: a booking
    // Row 0 layer 2 is expected to read −1 for a column kept for its booking.
    EXPECT_EQ(window().TableCells.value(0, 1, 2), -1);
    EXPECT_EQ(grid().colWidth(4), 0);  // Tuesday, Room 1: only the XXX type
    EXPECT_EQ(grid().colWidth(2), 0);  // Monday, Room 1: nothing
    EXPECT_FALSE(text(rowOf(QStringLiteral("08:00")), 4).isEmpty());
}

TEST_F(OneWeekPlanTest, ViewOptionsLastOneFill) {
    addAppointment(QStringLiteral("2026-12-14 08:00"), QStringLiteral("2026-12-14 08:30"),
                   QStringLiteral("D3;"), 0, 0, true);
    addAppointment(QStringLiteral("2026-12-14 10:00"), QStringLiteral("2026-12-14 10:30"),
                   QStringLiteral("D3;"), 10);
    timeslot::InitWeekTable(window(), -1);
    // With both flags set, only the pattern entry shows, as ".*", and the booking is left out. The
    // fill then clears all four view flags, so the next fill shows the booking again.
    window().ShowBasicOnly = true;
    window().ShowCollisions = true;
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1), QStringLiteral(".*"));
    EXPECT_TRUE(text(rowOf(QStringLiteral("10:00")), 1).isEmpty());
    EXPECT_FALSE(window().ShowBasicOnly);
    EXPECT_FALSE(window().ShowCollisions);
    EXPECT_FALSE(window().ShowAvailable);
    EXPECT_FALSE(window().ShowSearchedResources);

    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(text(rowOf(QStringLiteral("10:00")), 1), QStringLiteral("Muster, Erika"));
}

TEST_F(OneWeekPlanTest, PrintLinesAreGroupedByDay) {
    // Lines run in time order within each day, with a blank line before each later day's heading.
    // Each line gives the span, the resources in brackets, the person and the note after a
    // semicolon. The Wednesday entry of type 4 without a person prints as Break.
    core::gBearbeiter_im_Tagesplan = true;
    refdata::gOperators.resize(3);
    refdata::gOperators[2].Name = QStringLiteral("Anna");
    addAppointment(QStringLiteral("2026-12-14 08:00"), QStringLiteral("2026-12-14 08:30"),
                   QStringLiteral("D3;D4;"), 10, 0, false, QStringLiteral("bring x-ray"));
    addAppointment(QStringLiteral("2026-12-14 09:00"), QStringLiteral("2026-12-14 09:30"),
                   QStringLiteral("D5;"), 11);
    addAppointment(QStringLiteral("2026-12-16 09:00"), QStringLiteral("2026-12-16 09:30"),
                   QStringLiteral("D5;"), 0, 4);
    showWeek();
    EXPECT_EQ(printLines(),
              (QStringList{QStringLiteral("Week > 14/12/2026"), QString(),
                           heading(QStringLiteral("Mon, 14/12/2026")),
                           QStringLiteral(
                               "08:00 - 08:30     [Dr. Adler] [Nurse] Muster, Erika; bring x-ray"),
                           QStringLiteral("09:00 - 09:30     [Room 1] Beispiel, Hans"), QString(),
                           heading(QStringLiteral("Wed, 16/12/2026")),
                           QStringLiteral("09:00 - 09:30     [Room 1] Break\u00A0")}));
    // The cell names the resource without a column and the note.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1),
              QStringLiteral("Muster, Erika [Nurse]; bring x-ray"));
}

TEST_F(OneWeekPlanTest, AQueryThatFailsShowsTheRepairAdviceAndLeavesTheGridUsable) {
    timeslot::InitWeekTable(window(), -1);
    // Dropping this table makes the fill's query fail.
    data_.dropTable(QStringLiteral("Patienten"));
    window().ShowAvailable = true;
    {
        PromptScript prompts;
        prompts.expectMessage("Try to repair the database");
        timeslot::Fill_WeekTable(window(), -1);
        ASSERT_EQ(prompts.shown().size(), 1U);
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    }
    EXPECT_TRUE(window().ShowAvailable);  // the fill ended at the query, before its end
    // After the error, the fill still clears gIgnoreEvents and turns redraw back on, and the
    // weekday header from the layout remains.
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_TRUE(grid().redraw());
    EXPECT_EQ(text(0, 1), QStringLiteral("Mon"));
    EXPECT_EQ(printLines(), QStringList{QStringLiteral("Available times Week > 14/12/2026")});
}

TEST_F(OneWeekPlanTest, NothingIsFilledWithoutADateOrALayout) {
    // A single column counts as no layout, and the fill returns before setting a title.
    grid().setCols(1);  // no layout yet
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_TRUE(window().PrintTitle.isEmpty());
    timeslot::InitWeekTable(window(), -1);
    // Without a date in the date box the fill also stops, leaving the title and the weekday header
    // empty.
    clearDateBox();
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_TRUE(window().PrintTitle.isEmpty());
    EXPECT_TRUE(text(0, 1).isEmpty());
}

TEST_F(OneWeekPlanTest, ALayoutForAPageThatIsMissingReportsTheError) {
    // Page 9 does not exist, so the layout fails. Only the message count and its title are
    // checked, and the grid stays at one column.
    window().CurrentPageId = 9;
    PromptScript prompts;
    prompts.expectMessage("");
    timeslot::InitWeekTable(window(), -1);
    ASSERT_EQ(prompts.shown().size(), 1U);
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error while preparing the week view"));
    EXPECT_EQ(grid().cols(), 1);
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_TRUE(grid().redraw());
}

}  // namespace

namespace {

// Person 10's booking at 08:00 and a type 2 entry without a person at 09:00, both on resource 3's
// Monday.
TEST_F(OneWeekPlanTest, FreeTimesAndSearchedResourcesAreHighlightedForOneFill) {
    addAppointment(QStringLiteral("2026-12-14 08:00"), QStringLiteral("2026-12-14 08:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-14 09:00"), QStringLiteral("2026-12-14 09:30"),
                   QStringLiteral("D3;"), 0, 2);
    timeslot::InitWeekTable(window(), -1);

    // Free-time mode: the grid background and empty slots take ColorHighlight and the booked slot
    // ColorGrey. The 09:00 entry keeps its type's colour.
    window().ShowAvailable = true;
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(grid().backColor(), window().ColorHighlight);
    EXPECT_EQ(backColor(rowOf(QStringLiteral("08:00")), 1), window().ColorGrey);
    EXPECT_EQ(backColor(rowOf(QStringLiteral("09:00")), 1), 0x00FF00);  // a free slot
    EXPECT_EQ(backColor(rowOf(QStringLiteral("12:00")), 1), window().ColorHighlight);

    // With resource 5 marked, its columns 2, 4 and 14 (Monday, Tuesday, Sunday) are highlighted.
    // Resource 3's Tuesday column 3 and the grid background are grey.
    refdata::gResources[5].Marked = refdata::kTrue;
    window().ShowSearchedResources = true;
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(grid().backColor(), window().ColorGrey);
    for (int col : {2, 4, 14}) {
        EXPECT_EQ(backColor(rowOf(QStringLiteral("12:00")), col), window().ColorHighlight);
    }
    EXPECT_EQ(backColor(rowOf(QStringLiteral("12:00")), 3), window().ColorGrey);

    // The flags last for one fill, so the third fill goes back to a white background.
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(grid().backColor(), 0xFFFFFF);
    // Without a colour of its own the appointment takes its resource's.
    EXPECT_EQ(backColor(rowOf(QStringLiteral("08:00")), 1), 0xFF0000);
}

TEST_F(OneWeekPlanTest, TheScrolledTimeOfDayIsKeptAcrossRefreshes) {
    timeslot::InitWeekTable(window(), -1);
    // TopRowTime names the time of day the next fill scrolls to.
    window().TopRowTime = QStringLiteral("12:00");
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(grid().topRow(), rowOf(QStringLiteral("12:00")));
    window().TopRowTime = QStringLiteral("23:00");  // beyond the slot rows: no scrolling
    grid().setTopRow(5);
    timeslot::Fill_WeekTable(window(), -1);
    EXPECT_EQ(grid().topRow(), 5);
}

}  // namespace

/*
 * Tests for column fitting and for the grid option boxes of the time-slot views. FitGridColumns is
 * checked by a table of cases, each of which shapes a grid, runs one fit and compares the standard
 * width and every column width. A second test checks which fixed columns widen to show a long
 * date. GridOptionsTest builds a one-resource day plan with one appointment for station 4. Its
 * tests drive the merge and autosize handlers and FitTableToForm, and check the global options,
 * the grid and the values saved in the Stations row.
 */
#include "views/timeslot/grid_sizing.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <cstdlib>
#include <vector>

#include "calendar/calendar_state.h"
#include "calendar/time_slot_views.h"
#include "core/date_formats.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "day_plan_fixture.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "views/timeslot/day_plan_layout.h"
#include "views/timeslot/time_slot_view_set.h"

namespace {

// A grid with the given column widths (-1 default, 0 hidden).
void shape(ui::GridModel& grid, const std::vector<int>& widths) {
    // The count is set first so that each width written below lands on an existing column.
    grid.setCols(static_cast<int>(widths.size()));
    for (size_t c = 0; c < widths.size(); ++c)
        grid.setColWidth(static_cast<int>(c), widths[c]);
}

// Reads back every width in column order, so a whole grid compares against a case's after list
// with one EXPECT_EQ.
std::vector<int> widthsOf(const ui::GridModel& grid) {
    std::vector<int> widths;
    for (int c = 0; c < grid.cols(); ++c)
        widths.push_back(grid.colWidth(c));
    return widths;
}

// One table row: the grid starts from before, the fit runs with mode, fixedCols, factor, gridWidth
// and stdBefore, and it must leave std as the standard width and after as the column widths.
struct FitCase {
    const char* name;
    int mode;
    int fixedCols;
    float factor;
    std::vector<int> before;
    int std;
    std::vector<int> after;
    // The in/out standard width handed to the call; the call writes its result back into it.
    int stdBefore = 1234;
    int gridWidth = 12000;
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const FitCase& c, std::ostream* os) {
    *os << c.name;
}

class FitGridColumnsTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitGridColumnsTable, WidthsByView) {
    const FitCase& c = GetParam();
    ui::GridModel grid;
    shape(grid, c.before);
    qint32 std = c.stdBefore;
    // Columns set to 0 stay 0 and are not counted, so in HiddenColumnsStayHidden 12000 − 650 − 350
    // is shared by two columns: 5500 each.
    timeslot::FitGridColumns(grid, c.gridWidth, c.mode, c.fixedCols, c.factor, std);
    EXPECT_EQ(std, c.std);
    EXPECT_EQ(widthsOf(grid), c.after);
}

// In these cases std = (gridWidth − fitted fixed widths − 350) / visible data columns, and each
// visible data column gets std − 5. For example, DayPlanFourColumns gives (12000 − 650 − 350) / 4
// = 2750 and columns of 2745. With factor 1.25 the 650 time column becomes 812, and (12000 − 812 −
// 350) / 2 = 5419. In TooNarrow, 900 − 650 − 350 = −100 is stored, but the column keeps its 300. A
// mode without a rule, a zero stdBefore or no visible data column leave std and the data columns
// alone.
INSTANTIATE_TEST_SUITE_P(
    Views, FitGridColumnsTable,
    ::testing::Values(
        FitCase{"DayPlanFourColumns",
                0,
                1,
                1.0F,
                {0, -1, -1, -1, -1},
                2750,
                {650, 2745, 2745, 2745, 2745}},
        FitCase{"FontTenScalesTheTimeColumn", 0, 1, 1.25F, {0, -1, -1}, 5419, {812, 5414, 5414}},
        FitCase{"HiddenColumnsStayHidden",
                9,
                1,
                1.0F,
                {0, -1, 0, -1, 0},
                5500,
                {650, 5495, 0, 5495, 0}},
        FitCase{"PersonList",
                1,
                4,
                1.0F,
                {0, 0, 0, 0, -1, -1},
                4085,
                {1230, 650, 950, 650, 4080, 4080}},
        FitCase{"RoughList", 7, 3, 1.0F, {0, 0, 0, -1}, 9800, {450, 450, 950, 9795}},
        FitCase{"Sequences",
                17,
                6,
                1.0F,
                {0, 0, 0, 0, 0, 0, -1},
                6000,
                {450, 950, 650, 950, 650, 2000, 5995}},
        FitCase{"ViewWithoutRuleKeepsStdColWidth", 3, 1, 1.0F, {500, -1}, 1234, {500, 1229}},
        FitCase{"NoStandardWidthYetChangesNothing", 255, 0, 1.0F, {500, 700}, 0, {500, 700}, 0},
        FitCase{"TooNarrowForColumnsKeepsThem", 0, 1, 1.0F, {0, 300}, -100, {650, 300}, 0, 900},
        FitCase{"AllDataColumnsHidden", 0, 1, 1.0F, {100, 0, 0}, 1234, {100, 0, 0}},
        FitCase{"NoDataColumns", 0, 1, 1.0F, {100}, 1234, {100}}),
    [](const auto& info) { return std::string(info.param.name); });

// The lists' date and time columns widen to the longest date or time they show, in any
// date format; a text column beside them keeps its width.
TEST(FitGridColumnsTexts, DateAndTimeColumnsShowTheirTextsWhole) {
    // Per list: its mode, its number of fixed columns, and how many of them, counted from the
    // left, hold dates or times. Sequences has one more fixed text column after its five.
    const struct {
        const char* name;
        int mode;
        int fixedCols;
        int dateTimeCols;
    } lists[] = {{"person list", 1, 4, 4}, {"rough list", 7, 3, 3}, {"sequences", 17, 6, 5}};
    const QString longDate = QStringLiteral("Wednesday, 12/16/2020 11:00 AM");
    for (const auto& list : lists) {
        ui::GridModel grid;
        // All fixed columns start hidden. Then one data column is appended, and a second row is
        // added so that row 1 can carry the long date in every fixed column.
        shape(grid, std::vector<int>(static_cast<size_t>(list.fixedCols), 0));
        grid.setCols(list.fixedCols + 1);
        grid.setRows(2);
        for (int c = 0; c < list.fixedCols; ++c)
            grid.setTextMatrix(1, c, longDate);
        qint32 std = 0;
        // Every fixed column holds the same text, so only the column's role decides whether it
        // widens to fit it.
        timeslot::FitGridColumns(grid, 20000, list.mode, list.fixedCols, 1.0F, std);
        for (int c = 0; c < list.dateTimeCols; ++c)
            EXPECT_GE(grid.colWidth(c), grid.cellTextWidthTwips(1, c)) << list.name << " " << c;
        for (int c = list.dateTimeCols; c < list.fixedCols; ++c)
            EXPECT_LT(grid.colWidth(c), grid.cellTextWidthTwips(1, c)) << list.name << " " << c;
    }
}

// A day plan for resource 1 with person 10 booked 09:00–09:45; the view set is installed so the
// handlers can refill the plan.
class GridOptionsTest : public DayPlanFixture {
  protected:
    void SetUp() override {
        DayPlanFixture::SetUp();
        data->row(QStringLiteral("Stations"),
                  {{QStringLiteral("Kennummer"), 4},
                   {QStringLiteral("MachineName"), QStringLiteral("PC4")}});
        // stored() reads the Stations row with Kennummer 4, so the station id must match the row
        // just added.
        core::gStationId = 4;
        calendar::setTimeSlotViews(&views);
        model.resource(1, "Adler").page(0, dayPlanPage("Day", "D1;"));
        addPerson(10, "Muster");
        addTermin("09:00", "09:45", 10, "D1;");
        showDay();
    }
    // The pointer is cleared before the base teardown because views is a member that is destroyed
    // with the fixture.
    void TearDown() override {
        calendar::setTimeSlotViews(nullptr);
        DayPlanFixture::TearDown();
    }
    // Reads one option column of station 4's row through a snapshot. The boxes are expected to
    // store −1 when checked and 0 when unchecked.
    int stored(const char* column) {
        db::Recordset rs = data->database().openRecordset(
            QStringLiteral("SELECT %1 AS v FROM Stations WHERE Kennummer = 4").arg(column),
            db::RecordsetType::Snapshot);
        return static_cast<int>(rs.value(QStringLiteral("v")).toDouble());
    }
    timeslot::TimeSlotViewSet views;
};

TEST_F(GridOptionsTest, MergeBoxRefillsWithFullTextsAndSavesTheOption) {
    // Unmerged, the follow-up row 09:15 shows the short "= " form. Merged, it carries the full
    // name inside a block that starts at 09:00.
    EXPECT_EQ(cellText("09:15", 1), "= Muster");
    // A non-standard height here shows that the handler resets row heights to StdRowHeight.
    grid().setRowHeight(rowOf("09:15"), 900);
    window->chkTableMergeRows->setChecked(true);
    timeslot::chkTableMergeRows_Click(*window);
    EXPECT_TRUE(core::gTableMergeRows);
    EXPECT_EQ(grid().rowHeight(rowOf("09:15")), window->StdRowHeight);
    EXPECT_EQ(cellText("09:15", 1), "Muster");
    EXPECT_EQ(grid().mergedBlock(rowOf("09:15"), 1).top, rowOf("09:00"));
    EXPECT_EQ(stored("TableMergeRows"), -1);

    window->chkTableMergeRows->setChecked(false);
    timeslot::chkTableMergeRows_Click(*window);
    EXPECT_FALSE(core::gTableMergeRows);
    EXPECT_EQ(grid().mergeCells(), ui::flexMergeNever);
    EXPECT_EQ(stored("TableMergeRows"), 0);
}

// Three languages × three time formats × merging on and off, each refit in a 900×600 window. The
// time column must hold at least 650 and show every row's label whole.
TEST_F(GridOptionsTest, TheTimeColumnShowsEveryLabelInEachLanguageAndTimeFormat) {
    const QString savedFormat = core::gTimeFormat;
    for (const char* language : {"DE", "EN", "SP"}) {
        for (const char* format : {"hh:nn", "h:nn A/P", "h:nn AM/PM"}) {
            SCOPED_TRACE(std::string(language) + " " + format);
            core::setTextLanguage(QString::fromLatin1(language));
            core::gTimeFormat = QString::fromLatin1(format);
            for (bool merged : {false, true}) {
                core::gTableMergeRows = merged;
                core::gTableAutosizeRows = merged;
                showDay();
                window->resize(900, 600);
                timeslot::FitTableToForm(*window);
                EXPECT_GE(grid().colWidth(0), 650);
                for (int r = 0; r < grid().rows(); ++r)
                    EXPECT_GE(grid().colWidth(0), grid().cellTextWidthTwips(r, 0))
                        << grid().textMatrix(r, 0).toStdString();
            }
        }
    }
    // These options are process-wide, so they are put back for the tests that follow.
    core::gTableMergeRows = false;
    core::gTableAutosizeRows = false;
    core::gTimeFormat = savedFormat;
    core::setTextLanguage(QString());
}

TEST_F(GridOptionsTest, AutosizeBoxSavesAndRestoresStandardHeights) {
    window->chkTableAutosizeRows->setChecked(true);
    timeslot::chkTableAutosizeRows_Click(*window);
    EXPECT_TRUE(core::gTableAutosizeRows);
    EXPECT_TRUE(grid().wordWrap());
    EXPECT_EQ(stored("TableAutosizeRows"), -1);

    // Set after checking the box, so that unchecking can be seen to reset the height to
    // StdRowHeight.
    grid().setRowHeight(rowOf("09:00"), 900);
    window->chkTableAutosizeRows->setChecked(false);
    timeslot::chkTableAutosizeRows_Click(*window);
    EXPECT_FALSE(core::gTableAutosizeRows);
    EXPECT_EQ(grid().rowHeight(rowOf("09:00")), window->StdRowHeight);
    EXPECT_FALSE(grid().wordWrap());
    EXPECT_EQ(stored("TableAutosizeRows"), 0);
}

// Fill_DayTable is the view set's first use of the window and wires the boxes, so a real click()
// reaches the handler.
TEST_F(GridOptionsTest, ViewSetConnectsTheBoxesOnItsFirstUseOfTheWindow) {
    views.Fill_DayTable(*window, 0, -1);
    window->chkTableMergeRows->click();
    EXPECT_TRUE(core::gTableMergeRows);
    EXPECT_EQ(cellText("09:30", 1), "Muster");
    EXPECT_EQ(stored("TableMergeRows"), -1);
    views.FitTableToForm(*window);  // connects once only
    window->chkTableMergeRows->click();
    EXPECT_FALSE(core::gTableMergeRows);
    EXPECT_EQ(stored("TableMergeRows"), 0);
}

TEST_F(GridOptionsTest, HandlersDoNothingWhileEventsAreIgnored) {
    // While gIgnoreEvents is set, the handler neither sets nor saves the option. The flag is
    // global and is cleared again at the end.
    core::gIgnoreEvents = true;
    window->chkTableMergeRows->setChecked(true);
    timeslot::chkTableMergeRows_Click(*window);
    EXPECT_FALSE(core::gTableMergeRows);
    EXPECT_EQ(stored("TableMergeRows"), 0);
    core::gIgnoreEvents = false;
}

TEST_F(GridOptionsTest, FitTableToFormFillsTheWindowUnlessMinimized) {
    window->resize(1000, 700);
    timeslot::FitTableToForm(*window);
    ui::GridView* view = window->MSFlexGrid1;
    const QWidget* area = view->parentWidget();
    // The view must fill its parent from its position, less 7 across and 40 down, and each data
    // column must get StdColWidth − 5.
    EXPECT_EQ(view->width(), std::abs(area->width() - view->x() - 7));
    EXPECT_EQ(view->height(), std::abs(area->height() - view->y() - 40));
    EXPECT_GT(view->width(), 0);
    EXPECT_EQ(grid().colWidth(1), window->StdColWidth - 5);

    const QSize size = view->size();
    const qint32 width = window->StdColWidth;
    // A minimized window is not refitted: the view size and StdColWidth stay as they were.
    window->setWindowState(Qt::WindowMinimized);
    window->resize(600, 400);
    timeslot::FitTableToForm(*window);
    EXPECT_EQ(view->size(), size);
    EXPECT_EQ(window->StdColWidth, width);
}

}  // namespace

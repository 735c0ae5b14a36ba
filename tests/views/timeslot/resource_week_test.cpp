/*
 * Checks the week view of one resource. InitResourceWeekTable lays out the grid for a resource
 * list such as "D3;", and Fill_ResourceWeekTable fills it with that resource's appointments from
 * the date in the window's date box. The fixture shows page 1, whose type and DisplayDays decide
 * how many day columns there are. Tests read cell texts, colours, column widths and row heights,
 * the TableCells map, the print lines and the status bar. One test installs a TimeSlotViewSet so
 * that resizing the window redraws the view.
 */
#include "views/timeslot/resource_week.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QStatusBar>

#include "calendar/calendar_state.h"
#include "calendar/time_slot_views.h"
#include "core/date_formats.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "platform/ui/scope_guard.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/time_slot_view_set.h"
#include "week_view_fixture.h"

namespace {

// The week of Dr. Adler (resource 3) shown from page 1 (type 8, DisplayDays 7) from
// Wednesday 16 December 2026: day columns 1 to 8 for the 16th to the 23rd.
class ResourceWeekTest : public WeekViewTest {
  protected:
    void SetUp() override {
        WeekViewTest::SetUp();
        window().CurrentPageId = 1;
    }
    // Init sets SelectedResource from the list it is given, and fill then reads the resource from
    // there.
    void showResourceWeek(qint16 resource = 3) {
        timeslot::InitResourceWeekTable(window(), QStringLiteral("D%1;").arg(resource));
        timeslot::Fill_ResourceWeekTable(window(), window().SelectedResource);
    }
    qint32 cellId(int row, int col) { return window().TableCells.value(row, col, 0); }
    // Builds a day heading as it appears in the print lines: the day, two blanks and 30 '='.
    static QString heading(const QString& text) {
        return text + QStringLiteral("  ") + QString(30, QLatin1Char('='));
    }
};

TEST_F(ResourceWeekTest, TheNumberOfDayColumnsFollowsThePages) {
    struct PageSpec {
        int id;
        int type;
        int displayDays;
    };
    struct Case {
        const char* title;
        std::vector<PageSpec> type8Pages;
        int shownPage;
        int dayColumns;
    };
    // On a shown page of type 8 the view has DisplayDays + 1 columns, but never fewer than 6, so 0
    // and 3 both give 6. From page 0, the first type-8 page decides, so 10 gives 11. With no
    // type-8 page at all, 29 days are shown.
    const std::vector<Case> cases = {
        {"the shown page shows 7 days after the first", {{1, 8, 7}}, 1, 8},
        {"DisplayDays 0 gives the smallest view", {{1, 8, 0}}, 1, 6},
        {"DisplayDays 3 gives the smallest view", {{1, 8, 3}}, 1, 6},
        {"from the day plan: the first page of type 8", {{1, 8, 10}, {2, 8, 3}}, 0, 11},
        {"no page of type 8", {{1, 0, 7}}, 0, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        for (const PageSpec& spec : c.type8Pages) {
            // Each page is a copy of page 1 with its type and display days replaced.
            model().page(spec.id, refdata::gPages.value(1));
            model().model().gPages[spec.id].PageType = static_cast<quint8>(spec.type);
            model().model().gPages[spec.id].DisplayDays = static_cast<qint16>(spec.displayDays);
        }
        installModel();
        window().CurrentPageId = static_cast<qint16>(c.shownPage);
        showResourceWeek();
        EXPECT_EQ(calendar::gTableMode, 8);
        EXPECT_EQ(grid().cols(), c.dayColumns + 1);
        // Field 0 of the last column's header is its date's serial. With 8 columns that is the
        // 16th plus 7 days, the 23rd.
        EXPECT_EQ(window().TableCells.value(0, c.dayColumns, 0),
                  serialOf(QDate(2026, 12, 16).addDays(c.dayColumns - 1)));
        // Cutting back to two pages lets the next case start from the fixture's pages.
        model().model().gPages.resize(2);
    }
}

// Appointments before the 16th, after the 23rd, or only on resource 5 are left out. The one booked
// on both resource 5 and resource 3 is shown.
TEST_F(ResourceWeekTest, TheQueryReadsTheShownDaysOfTheResourceOnly) {
    const int lastDay =
        addAppointment(QStringLiteral("2026-12-23 08:00"), QStringLiteral("2026-12-23 08:30"));
    addAppointment(QStringLiteral("2026-12-24 08:00"), QStringLiteral("2026-12-24 08:30"));
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-15 08:30"));
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:30"),
                   QStringLiteral("D5;"));
    const int first = addAppointment(QStringLiteral("2026-12-16 08:00"),
                                     QStringLiteral("2026-12-16 08:30"), QStringLiteral("D5;D3;"));
    showResourceWeek();
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), 8), lastDay);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), 1), first);
    // The other resources are named, the view's own is not.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1), QStringLiteral("* [Room 1]"));
    EXPECT_EQ(printLines().size(), 7);  // title, two days of blank, heading and one line
}

TEST_F(ResourceWeekTest, DayHeadersNameTheWeekTheWeekdayAndTheDate) {
    showResourceWeek();
    EXPECT_EQ(text(0, 0), QStringLiteral("CW"));
    EXPECT_TRUE(text(1, 0).isEmpty());
    EXPECT_EQ(text(2, 0), QStringLiteral("Time"));
    struct Column {
        int col;
        const char* week;
        const char* weekday;
        const char* date;
        bool shown;
        bool orange;
    };
    // In week 51, Saturday's weekday cell has kFullHourColor and Sunday's column has width 0. Week
    // 52 begins on Monday the 21st.
    const std::vector<Column> columns = {
        {1, "51", "Wed", "16/12", true, false},  {4, "51", "Sat", "19/12", true, true},
        {5, "51", "Sun", "20/12", false, false}, {6, "52", "Mon", "21/12", true, false},
        {8, "52", "Wed", "23/12", true, false},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(text(0, c.col), QString::fromLatin1(c.week));
        EXPECT_TRUE(showsWeekday(c.col, QString::fromLatin1(c.weekday)))
            << text(1, c.col).toStdString();
        // On one line or over two, as the column's width allows.
        EXPECT_EQ(text(2, c.col).remove(u'\n'), QString::fromLatin1(c.date));
        EXPECT_EQ(grid().colWidth(c.col) > 0, c.shown);
        EXPECT_EQ(backColor(1, c.col) == timeslot::kFullHourColor, c.orange);
        // Every header carries resource 3 in field 1, and the column's data equals field 0.
        EXPECT_EQ(window().TableCells.value(0, c.col, 1), 3);
        EXPECT_EQ(grid().colData(c.col), window().TableCells.value(0, c.col, 0));
    }
    EXPECT_EQ(window().PrintTitle, QStringLiteral("Week schedule > 16/12/2026 : Dr. Adler"));
    EXPECT_EQ(window().StatusBar1->currentMessage(), QStringLiteral("Dr. Adler"));
    // The view's resource is placed in grid column 1.
    EXPECT_EQ(refdata::gResources[3].GridCol, 1);
    EXPECT_FALSE(core::gIgnoreEvents);
}

TEST_F(ResourceWeekTest, AnAppointmentOverTwoDaysFillsBothWithOnePrintLine) {
    const int night =
        addAppointment(QStringLiteral("2026-12-15 23:00"), QStringLiteral("2026-12-16 09:00"));
    const int twoDays =
        addAppointment(QStringLiteral("2026-12-17 17:00"), QStringLiteral("2026-12-18 08:30"),
                       QStringLiteral("D3;"), 10);
    const int midnight =
        addAppointment(QStringLiteral("2026-12-21 17:00"), QStringLiteral("2026-12-22 00:00"));
    showResourceWeek();
    // From the day before: the first day from the first slot row to 8:45.
    EXPECT_EQ(cellId(3, 1), night);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:45")), 1), night);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("09:00")), 1), 0);
    // The appointment starting at 17:00 on the 17th fills column 2 down to the last slot row. It
    // then fills column 3 from the first slot row, with 8:30 as its end and so empty.
    EXPECT_EQ(cellId(rowOf(QStringLiteral("17:00")), 2), twoDays);
    EXPECT_EQ(cellId(kLastRow, 2), twoDays);
    EXPECT_EQ(cellId(3, 3), twoDays);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:15")), 3), twoDays);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:30")), 3), 0);
    // An end at midnight fills the 21st to its last row and puts nothing in the 22nd.
    EXPECT_EQ(cellId(kLastRow, 6), midnight);
    EXPECT_EQ(cellId(3, 7), 0);
    const QStringList lines = printLines();
    EXPECT_EQ(lines.mid(4, 3),
              (QStringList{QString(), heading(QStringLiteral("Thu, 17/12/2026")),
                           QStringLiteral("17:00 - 18/12/2026 08:30    Muster, Erika")}));
    EXPECT_EQ(lines.count(QStringLiteral("17:00 - 18/12/2026 08:30    Muster, Erika")), 1);
}

TEST_F(ResourceWeekTest, CellTextsMarkPlaceholdersPatternsAndTheOverlapRules) {
    // Option 0 shows bars on follow-up rows.
    core::gFillSubsequentCelldetails = 0;
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:30"),
                   QStringLiteral("D3;"), 0, 0, true);
    const int booking =
        addAppointment(QStringLiteral("2026-12-16 08:15"), QStringLiteral("2026-12-16 08:30"),
                       QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-17 10:00"), QStringLiteral("2026-12-17 10:45"),
                   QStringLiteral("D3;"), 11, 2);
    addAppointment(QStringLiteral("2026-12-17 10:15"), QStringLiteral("2026-12-17 10:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-18 10:00"), QStringLiteral("2026-12-18 10:30"),
                   QStringLiteral("D3;"), 0, 4);
    showResourceWeek();
    // With no person the text shows "*", led by the pattern's dot. The booking from 8:15
    // overwrites the rest.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1), QStringLiteral(".*"));
    EXPECT_EQ(text(rowOf(QStringLiteral("08:15")), 1), QStringLiteral("Muster, Erika"));
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:15")), 1), booking);
    EXPECT_EQ(text(rowOf(QStringLiteral("10:00")), 2),
              QStringLiteral("Control\u00A0Beispiel, Hans"));
    // Where person 10's short appointment lies inside person 11's, its row shows the person
    // between "><" marks and then bars. The 10:30 row after it shows only bars.
    EXPECT_EQ(text(rowOf(QStringLiteral("10:15")), 2), QStringLiteral(">< Muster, Erika >< ||"));
    EXPECT_EQ(text(rowOf(QStringLiteral("10:30")), 2), QStringLiteral("||"));
    // A type that takes no person gets no "*".
    EXPECT_EQ(text(rowOf(QStringLiteral("10:00")), 3), QStringLiteral("Break\u00A0"));
    // The colour of the view's resource when nothing else gives one.
    EXPECT_EQ(backColor(rowOf(QStringLiteral("08:15")), 1), 0xFF0000);
}

// An empty date box gives one information prompt with kEnterWeekStartDate and leaves the print
// lines and the day headers as they were.
TEST_F(ResourceWeekTest, WithoutADateItAsksForOneAndChangesNothing) {
    showResourceWeek();
    const QStringList before = printLines();
    clearDateBox();
    PromptScript prompts;
    prompts.expectMessage(
        PromptScript::exactly(QString::fromLatin1(timeslot::kEnterWeekStartDate)));
    timeslot::Fill_ResourceWeekTable(window(), 3);
    ASSERT_EQ(prompts.shown().size(), 1U);
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Week schedule"));
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbInformation);
    EXPECT_EQ(printLines(), before);
    EXPECT_TRUE(showsWeekday(1, QStringLiteral("Wed"))) << text(1, 1).toStdString();
}

// Id 99 is beyond the resources, so resource 0 is shown: its id is in the header and its name ends
// the title.
TEST_F(ResourceWeekTest, AnIdOutsideTheResourcesShowsResourceZero) {
    model().resource(0, QStringLiteral("Reception"));
    installModel();
    timeslot::InitResourceWeekTable(window(), QStringLiteral("D3;"));
    timeslot::Fill_ResourceWeekTable(window(), 99);
    EXPECT_EQ(window().TableCells.value(0, 1, 1), 0);
    EXPECT_TRUE(window().PrintTitle.endsWith(QStringLiteral(" : Reception")));
}

// With an empty list, init keeps SelectedResource 5 while page 1, of this view's type 8, is
// current. On page 2, a type-0 page with no resources, it sets -2.
TEST_F(ResourceWeekTest, AnEmptyListKeepsThePickOnlyOnAPageOfThisView) {
    refdata::gPages[1].Resources = QStringLiteral("D3;D5;");
    refdata::gPages.resize(3);
    refdata::gPages[2] = refdata::gPages[1];
    refdata::gPages[2].PageType = 0;
    refdata::gPages[2].Resources.clear();
    window().SelectedResource = 5;
    timeslot::InitResourceWeekTable(window(), QString());
    EXPECT_EQ(window().SelectedResource, 5);
    window().CurrentPageId = 2;
    timeslot::InitResourceWeekTable(window(), QString());
    EXPECT_EQ(window().SelectedResource, -2);
}

// Dropping the persons table makes the query fail. The test expects one exclamation prompt, and
// afterwards the headers are drawn, ShowAvailable is cleared, events are handled again and redraw
// is on.
TEST_F(ResourceWeekTest, AQueryThatFailsIsReportedAndTheViewFinished) {
    timeslot::InitResourceWeekTable(window(), QStringLiteral("D3;"));
    data_.dropTable(QStringLiteral("Patienten"));
    window().ShowAvailable = true;
    {
        PromptScript prompts;
        prompts.expectMessage("");
        timeslot::Fill_ResourceWeekTable(window(), 3);
        ASSERT_EQ(prompts.shown().size(), 1U);
        EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error filling schedule"));
        EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
    }
    EXPECT_TRUE(showsWeekday(1, QStringLiteral("Wed"))) << text(1, 1).toStdString();
    EXPECT_FALSE(window().ShowAvailable);
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_TRUE(grid().redraw());
}

}  // namespace

namespace {

// A day's column is too narrow to span its neighbours: in a narrow window each date goes
// on two lines (its first part over the rest) in a row high enough for both, every line
// within its column; once the window is wide enough, each date is one line again and the
// row as high as the weekday's. The pattern's separators at its ends are left out.
TEST_F(ResourceWeekTest, DatesTooWideForTheirColumnGoOnTwoLines) {
    // Resizing only redraws the view once a view set is installed. The guard removes it when the
    // test leaves this scope.
    timeslot::TimeSlotViewSet views;
    calendar::setTimeSlotViews(&views);
    const ui::ScopeExit uninstall([] { calendar::setTimeSlotViews(nullptr); });
    window().show();
    const struct {
        const char* dayMonthFormat;
        const char* oneLine;
        const char* twoLines;
    } cases[] = {
        {"dd/mm/", "16/12", "16/\n12"},      // day first, as in the United Kingdom
        {"mm/dd/", "12/16", "12/\n16"},      // month first (United States)
        {"dd.mm.", "16.12", "16.\n12"},      // Germany
        {"-mm-dd", "12-16", "12-\n16"},      // year first, as in 2026-12-16
        {"dd. mm. ", "16. 12", "16. \n12"},  // a separator of two characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dayMonthFormat);
        // The pattern, with a separator at one end, decides the order and separators of each date.
        core::gDayMonthFormat = QString::fromLatin1(c.dayMonthFormat);
        // At 300 pixels wide each date must wrap onto two lines.
        window().resize(300, 600);
        QApplication::processEvents();
        showResourceWeek();
        const QFontMetrics metrics(grid().effectiveFont(2, 1));
        EXPECT_EQ(text(2, 1), QString::fromLatin1(c.twoLines));
        for (int col = 1; col <= 8; ++col) {
            if (grid().colWidth(col) == 0)
                continue;  // Sunday is not worked
            // Each line, plus the text margin on both sides and one pixel, must fit inside its
            // column.
            for (const QString& line : text(2, col).split(u'\n'))
                EXPECT_LE(metrics.horizontalAdvance(line) + 2 * ui::kGridTextMarginX + 1,
                          grid().colWidthPx(col))
                    << col << ": " << line.toStdString();
        }
        // Row 2 must be high enough for two lines and its top and bottom margins.
        EXPECT_GE(grid().rowHeightPx(2), 2 * metrics.lineSpacing() + 2 * ui::kGridTextMarginY + 1);

        // At 1600 pixels each date fits on one line and row 2 shrinks back to the weekday row's
        // height.
        window().resize(1600, 600);
        QApplication::processEvents();
        EXPECT_EQ(text(2, 1), QString::fromLatin1(c.oneLine));
        EXPECT_LE(metrics.horizontalAdvance(text(2, 1)) + 2 * ui::kGridTextMarginX + 1,
                  grid().colWidthPx(1));
        EXPECT_EQ(grid().rowHeight(2), grid().rowHeight(1));
    }
}

// With gHide_XXXXX_Cols set, a day whose only appointment is of type 6 gets width 0, the same as
// days with none. The header of a shown day holds -1 in field 2.
TEST_F(ResourceWeekTest, DaysWithoutBookingsAreHiddenOnRequest) {
    core::gHide_XXXXX_Cols = true;
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 08:30"),
                   QStringLiteral("D3;"), 0, 6);
    showResourceWeek();
    EXPECT_GT(grid().colWidth(1), 0);
    EXPECT_EQ(window().TableCells.value(0, 1, 2), -1);
    EXPECT_EQ(grid().colWidth(2), 0);  // only the XXX type
    for (int col = 3; col <= 8; ++col) {
        EXPECT_EQ(grid().colWidth(col), 0) << "column " << col;
    }
}

}  // namespace

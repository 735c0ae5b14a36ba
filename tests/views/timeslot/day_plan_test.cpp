/*
 * Tests the day plan's layout and fill against a per-test database. Most tests add appointments
 * with the fixture, call showDay, and then check cell texts, cell map entries, colours, fonts and
 * print lines. Parameterised suites cover the row arithmetic of appointment times, the follow-up
 * row text for each preference, the colour precedence and the page width that changes the query.
 * Other tests refresh again after changing rows, to check single-appointment, single-column and
 * single-resource refreshes, warnings and error paths. Several tests install the model and call
 * InitDayTable or InitDayTableSelected themselves, so they can check the layout before any fill.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>

#include "calendar/calendar_state.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "day_plan_fixture.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "views/timeslot/appointment_selection.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/day_plan_fill.h"
#include "views/timeslot/day_plan_layout.h"

namespace {

using V = ReferenceDatabase::Values;

// Page 0 holds resources 1 and 2, and persons 10 and 11 exist; nothing is laid out until a test
// calls showDay or an init function.
class DayPlanTest : public DayPlanFixture {
  protected:
    void SetUp() override {
        DayPlanFixture::SetUp();
        model.resource(1, "Adler").resource(2, "Berg").page(0, dayPlanPage("Day", "D1;D2;"));
        addPerson(10, "Muster", "Eva");
        addPerson(11, "Klein", "Udo");
    }

    // The rows of a column whose cell map holds the appointment.
    QStringList rowsOf(int id, int resourceId) {
        // Layer 0 of TableCells holds the appointment Kennummer of each cell; the scan starts at
        // row 1, below the header, and collects the row labels.
        QStringList times;
        const int col = colOf(resourceId);
        for (int r = 1; r < grid().rows(); ++r) {
            if (window->TableCells.value(r, col, 0) == id)
                times << grid().textMatrix(r, 0);
        }
        return times;
    }
};

// Colour 3 is given to resource 2 so that its header cell shows that colour. Layer 0 of the header
// cells holds the day as an integer, and layer 1 holds the resource id. The picker lists an all
// entry plus one entry per resource.
TEST_F(DayPlanTest, LayoutHasResourceColumnsAndTimeRows) {
    model.color(3, "FF0000");
    model.resource(2, "Berg", 0, 3);
    showDay();
    ui::GridModel& g = grid();
    EXPECT_EQ(calendar::gTableMode, 0);
    EXPECT_EQ(g.cols(), 3);
    EXPECT_EQ(g.fixedRows(), 1);
    EXPECT_EQ(g.fixedCols(), 1);
    EXPECT_EQ(g.textMatrix(0, 0), "Time");
    EXPECT_EQ(g.textMatrix(0, 1), "Adler");
    EXPECT_EQ(g.textMatrix(0, 2), "Berg");
    EXPECT_EQ(g.colData(2), 2);
    EXPECT_EQ(refdata::gResources[2].GridCol, 2);
    EXPECT_EQ(backColor(0, 2), 0xFF0000);
    // 07:30 to 18:00 is 630 minutes, or 42 quarters, which gives 43 labels with both ends
    // included.
    EXPECT_EQ(g.rows(), 1 + 43);  // 07:30 to 18:00 in quarters
    EXPECT_EQ(g.textMatrix(1, 0), "07:30");
    EXPECT_EQ(g.textMatrix(43, 0), "18:00");
    // Full-hour labels have a colour of their own; quarter labels keep 0.
    EXPECT_EQ(backColor(rowOf("08:00"), 0), 0xA0FF);
    EXPECT_EQ(backColor(rowOf("08:15"), 0), 0);
    EXPECT_TRUE(window->HasTimeRows);
    EXPECT_EQ(window->TableCells.value(0, 1, 0), static_cast<qint32>(day()));
    EXPECT_EQ(window->TableCells.value(0, 2, 1), 2);
    EXPECT_EQ(window->listResources->count(), 3);  // all, Adler, Berg
    EXPECT_EQ(window->PrintLines.size(), 1);
    EXPECT_TRUE(window->PrintLines.at(0).startsWith("Day : "));
}

// An appointment given as day offsets and times, with the row labels it is expected to occupy in
// column 1.
struct RowCase {
    const char* name;
    double beginOffset;  // days from the shown day
    const char* begin;
    double endOffset;
    const char* end;
    QStringList rows;
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.name;
}

class RowArithmetic : public DayPlanTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowArithmetic, AppointmentFillsItsSlotRows) {
    const RowCase& c = GetParam();
    // A date offset in days plus a time of day, so a case can begin on the day before.
    const auto at = [](double offset, const char* hhmm) {
        return day() + offset + timeOfDay(QString::fromLatin1(hhmm));
    };
    const int id = addTerminAt(at(c.beginOffset, c.begin), at(c.endOffset, c.end), 10, "D1;");
    showDay();
    EXPECT_EQ(rowsOf(id, 1), c.rows);
}

// Traces: 08:00 to 08:30 ends exactly at the 08:30 label and takes two rows. A zero or one-minute
// length still takes its start row. 08:05 to 08:10 falls in the 08:00 slot. A start on the day
// before is clipped to the first label, 07:30, and ending at 09:00 stops at 08:45. 17:40 to 20:00
// begins in the 17:30 slot and is clipped at the last label, 18:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowArithmetic,
    ::testing::Values(
        RowCase{"HalfHour", 0, "08:00", 0, "08:30", {"08:00", "08:15"}},
        RowCase{"OneMinute", 0, "08:00", 0, "08:01", {"08:00"}},
        RowCase{"NoDuration", 0, "08:00", 0, "08:00", {"08:00"}},
        RowCase{"InsideOneSlot", 0, "08:05", 0, "08:10", {"08:00"}},
        RowCase{"FromTheDayBefore",
                -1,
                "20:00",
                0,
                "09:00",
                {"07:30", "07:45", "08:00", "08:15", "08:30", "08:45"}},
        RowCase{"StartsAtTheDayEnd", 0, "18:00", 0, "19:00", {"18:00"}},
        RowCase{"RunsPastTheDayEnd", 0, "17:40", 0, "20:00", {"17:30", "17:45", "18:00"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DayPlanTest, TheCurrentTimeIsMarkedOnTodaysPlanOnly) {
    // With the clock fixed at 09:05 on day(), the 09:00 label is the one marked as the current
    // time.
    vb::setClock([] { return QDateTime(QDate(2027, 6, 2), QTime(9, 5)); });
    showDay();
    EXPECT_EQ(backColor(rowOf("09:00"), 0), timeslot::kCurrentTimeColor);

    // A day step: the date box gets another day and the plan is filled again.
    const auto step = [this](int days) {
        // Both the current date and the date box are set, because the fill takes its day from the
        // box.
        core::gCurrentDate = day() + days;
        window->tbFormDate->setText(
            vb::Format(vb::Variant::fromDate(core::gCurrentDate), QStringLiteral("dd.mm.yyyy")));
        fill();
    };
    // Tomorrow: no label is marked, the full hour has its own colour again.
    step(1);
    EXPECT_EQ(timeslot::markedTimeRow(), -1);
    EXPECT_EQ(backColor(rowOf("09:00"), 0), timeslot::kFullHourColor);
    // Every label row is checked, so no mark is left behind from today's fill.
    for (int r = grid().fixedRows(); r < grid().rows(); ++r)
        EXPECT_NE(backColor(r, 0), timeslot::kCurrentTimeColor)
            << grid().textMatrix(r, 0).toStdString();

    // Back to today the mark is there again.
    step(0);
    EXPECT_EQ(backColor(rowOf("09:00"), 0), timeslot::kCurrentTimeColor);
    // The clock is restored so later tests read real time again.
    vb::resetClock();
}

TEST_F(DayPlanTest, AFillThatCannotReadKeepsTheDayItShowedAndItsLinesToPrint) {
    addTermin("08:00", "08:30", 10, "D1;");
    showDay();
    ASSERT_EQ(window->PrintLines.size(), 2);
    const QString shown = cellText("08:00", 1);
    ASSERT_FALSE(shown.isEmpty());
    // Neither the note nor the appointments can be read, in a file that answers: the fill
    // reports both and ends.
    data->database().execute(QStringLiteral("DROP TABLE Termine"));
    PromptScript prompts;
    prompts.expectMessage("Error in GetTagesnotiz");
    prompts.expectMessage("data care");
    fill();
    EXPECT_EQ(cellText("08:00", 1), shown);
    EXPECT_EQ(window->PrintLines.size(), 2);
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_TRUE(window->PrintLines.at(0).startsWith("Day : "));
}

TEST_F(DayPlanTest, AppointmentsOutsideTheDayAndDayNotesAreNotRead) {
    // An appointment that ends exactly at the first label, 07:30, occupies no row. A day note
    // (Status_Id 20) and an appointment of the next day are not read either, so only the title
    // print line remains.
    addTermin("06:00", "07:30", 10, "D1;");                   // ends at the day start
    addTermin("08:00", "09:00", 0, "", {{"Status_Id", 20}});  // the day note
    addTerminAt(day() + 1 + timeOfDay("08:00"), day() + 1 + timeOfDay("09:00"), 10, "D1;");
    showDay();
    EXPECT_EQ(window->PrintLines.size(), 1);
    EXPECT_EQ(cellText("07:30", 1), "");
}

// The shorter appointment takes the shared 09:00 row, which shows both names marked "><", and the
// longer one keeps only 09:15. The warning icon's Tag holds a filter on both Kennummern. Deleting
// one appointment and filling again hides the icon and clears the Tag.
TEST_F(DayPlanTest, TwoPersonsInOneSlotAreMarkedAsIllegalOverlap) {
    const int first = addTermin("09:00", "09:30", 10, "D1;");
    const int second = addTermin("09:00", "09:15", 11, "D1;");
    showDay();
    EXPECT_EQ(cellText("09:00", 1), ">< Klein, Udo >< Muster, Eva");
    EXPECT_EQ(cellText("09:15", 1), "= Muster, Eva");
    EXPECT_EQ(rowsOf(second, 1), QStringList{"09:00"});
    EXPECT_EQ(rowsOf(first, 1), QStringList{"09:15"});
    EXPECT_TRUE(window->imgAttention->isVisibleTo(window.get()));
    EXPECT_EQ(window->imgAttention->toolTip(), "Illegal double bookings found");
    EXPECT_EQ(
        window->imgAttention->property("Tag").toString(),
        QStringLiteral("Termine.Kennummer = %1 OR Termine.Kennummer = %2").arg(first).arg(second));

    // The next fill without the overlap clears the warning.
    data->database().execute(
        QStringLiteral("DELETE FROM Termine WHERE Kennummer = %1").arg(second));
    fill();
    EXPECT_FALSE(window->imgAttention->isVisibleTo(window.get()));
    EXPECT_EQ(window->imgAttention->property("Tag").toString(), "");
    EXPECT_EQ(cellText("09:00", 1), "Muster, Eva");
}

// A pattern slot (Basic, person -1) is shown as ".*". The booking takes 10:00, and the pattern
// keeps only 10:15, shown as a follow-up row.
TEST_F(DayPlanTest, PatternSlotUnderABookingIsReplacedWhereTheyMeet) {
    const int pattern = addTermin("10:00", "10:30", -1, "D1;", {{"Basic", true}});
    const int booking = addTermin("10:00", "10:15", 10, "D1;");
    showDay();
    EXPECT_EQ(cellText("10:00", 1), "Muster, Eva");
    EXPECT_EQ(cellText("10:15", 1), "= .*");
    EXPECT_EQ(rowsOf(booking, 1), QStringList{"10:00"});
    EXPECT_EQ(rowsOf(pattern, 1), QStringList{"10:15"});
    EXPECT_FALSE(window->imgAttention->isVisibleTo(window.get()));

    // While overlaps are shown the pattern slot stays and the kept cell is marked.
    window->ShowCollisions = true;
    fill();
    EXPECT_EQ(cellText("10:00", 1), ".*");
    EXPECT_EQ(backColor(rowOf("10:00"), colOf(1)), 0x00C0FF);
    EXPECT_EQ(grid().backColor(), 0xD0D0D0);
    EXPECT_EQ(rowsOf(pattern, 1), (QStringList{"10:00", "10:15"}));
}

// Both appointments start at 10:00, and the 10:00–10:30 line on resource 2 comes before the
// 10:00–10:15 line on resource 1. A second fill without text printing gives the same order.
TEST_F(DayPlanTest, TextPrintingOrdersByTimeAlone) {
    addTermin("10:00", "10:15", 10, "D1;");
    addTermin("10:00", "10:30", -1, "D2;", {{"Basic", true}});
    window->PrintAsText = true;
    showDay();
    ASSERT_EQ(window->PrintLines.size(), 3);
    EXPECT_EQ(window->PrintLines.at(1), "10:00 - 10:30     [Berg] .*");
    EXPECT_EQ(window->PrintLines.at(2), "10:00 - 10:15     [Adler] Muster, Eva");
    window->PrintAsText = false;
    fill();
    EXPECT_EQ(window->PrintLines.at(1), "10:00 - 10:30     [Berg] .*");
    EXPECT_EQ(window->PrintLines.at(2), "10:00 - 10:15     [Adler] Muster, Eva");
}

// The print line uses the method's full name, while the cell uses its short name; the follow-up
// row puts the short name before the person.
TEST_F(DayPlanTest, PrintLinesCarryTimesResourcesTextAndNote) {
    model.method(5, "Massage");
    model.model().gMethods[5].kurz = QStringLiteral("Mass");
    addTermin("08:00", "08:30", 10, "D1;U5;", {{"Info", "bring towel"}});
    showDay();
    ASSERT_EQ(window->PrintLines.size(), 2);
    EXPECT_EQ(window->PrintLines.at(1),
              "08:00 - 08:30     [Adler] [Massage] Muster, Eva; bring towel");
    EXPECT_EQ(cellText("08:00", 1), "Muster, Eva : Mass; bring towel");
    EXPECT_EQ(cellText("08:15", 1), "= Mass  Muster, Eva");
}

// A service deleted while appointments still name it (they lose it in steps after the
// deletion) adds nothing to the cell, the print line or the separators; one above the
// services is marked as unknown.
TEST_F(DayPlanTest, AServiceWithoutARowIsPassedOver) {
    model.method(5, "Massage").method(7, "Lymph");
    model.model().gMethods[5].kurz = QStringLiteral("Mass");
    const struct {
        const char* list;
        const char* printLine;
        const char* cell;
    } cases[] = {
        {"D1;U6;U5;", "[Adler] [Massage]", "Muster, Eva : Mass"},
        {"D1;U5;U6;", "[Adler] [Massage]", "Muster, Eva : Mass"},
        {"D1;U6;", "[Adler]", "Muster, Eva"},
        {"D1;U5;U9;", "[Adler] [Massage]", "Muster, Eva : Mass + U9???"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        // Termine is emptied for each case, so each case shows exactly one appointment and two
        // print lines.
        data->database().execute(QStringLiteral("DELETE FROM Termine"));
        addTermin("08:00", "08:30", 10, c.list);
        showDay();
        ASSERT_EQ(window->PrintLines.size(), 2);
        EXPECT_EQ(window->PrintLines.at(1),
                  QStringLiteral("08:00 - 08:30     %1 Muster, Eva").arg(c.printLine));
        EXPECT_EQ(cellText("08:00", 1), c.cell);
    }
}

// The number of page columns and the number of print lines expected: the title plus each
// appointment that is read.
struct PageCase {
    int columns;
    int printLines;  // title, the column resource's appointment, and the other one's
};

class PageWidth : public DayPlanFixture, public ::testing::WithParamInterface<PageCase> {};

// Resource 12 never has a column. With 10 columns only the appointment on resource 3 is read,
// which gives 2 lines; with 11 columns the appointment on resource 12 is read as well, which gives
// 3 lines. Its 09:00 row stays empty in every column.
TEST_P(PageWidth, ElevenColumnsReadEveryAppointmentOfTheDay) {
    QString list;
    for (int id = 1; id <= 12; ++id) {
        model.resource(id, QStringLiteral("R%1").arg(id));
        if (id <= GetParam().columns)
            list += QStringLiteral("D%1;").arg(id);
    }
    model.page(0, dayPlanPage("Wide", list));
    addPerson(10, "Muster");
    addTermin("08:00", "08:30", 10, "D3;");
    addTermin("09:00", "09:30", 10, "D12;");
    showDay();
    EXPECT_EQ(grid().cols(), 1 + GetParam().columns);
    EXPECT_EQ(cellText("08:00", 3), "Muster");
    EXPECT_EQ(window->PrintLines.size(), GetParam().printLines);
    for (int c = 1; c < grid().cols(); ++c)
        EXPECT_EQ(grid().textMatrix(rowOf("09:00"), c), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, PageWidth, ::testing::Values(PageCase{10, 2}, PageCase{11, 3}));

// A follow-up preference, whether the appointment has a service, and the expected text of its
// second row.
struct FollowCase {
    int preference;
    bool service;
    const char* second;
};

class FollowUpRows : public DayPlanTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowUpRows, SecondRowTextByPreference) {
    core::gFillSubsequentCelldetails = GetParam().preference;
    model.method(5, "Massage");
    model.model().gMethods[5].kurz = QStringLiteral("Mass");
    addTermin("11:00", "11:30", 10, GetParam().service ? "D1;U5;" : "D1;");
    showDay();
    EXPECT_EQ(cellText("11:15", 1), QString::fromUtf8(GetParam().second));
}

// Preference 0 gives "||". Preference 1 gives "= " plus the service and the person. Preference 2
// gives "= " plus the service, or "||" when there is no service. Preference 3 leaves the row
// empty.
INSTANTIATE_TEST_SUITE_P(Cases, FollowUpRows,
                         ::testing::Values(FollowCase{0, true, "||"},
                                           FollowCase{1, true, "= Mass  Muster, Eva"},
                                           FollowCase{1, false, "= Muster, Eva"},
                                           FollowCase{2, true, "= Mass"},
                                           FollowCase{2, false, "||"}, FollowCase{3, true, ""}));

// With merged rows on, each of the three rows of the 45-minute appointment carries the same full
// text, so the grid merges them into one block from 11:00 to 11:30.
TEST_F(DayPlanTest, MergedRowsCarryTheFullTextAndMerge) {
    core::gTableMergeRows = true;
    core::gFillSubsequentCelldetails = 2;
    addTermin("11:00", "11:45", 10, "D1;");
    showDay();
    for (const char* time : {"11:00", "11:15", "11:30"})
        EXPECT_EQ(cellText(time, 1), "Muster, Eva");
    EXPECT_EQ(grid().mergeCells(), ui::flexMergeRestrictColumns);
    EXPECT_TRUE(grid().mergeCol(1));
    EXPECT_TRUE(grid().wordWrap());
    const ui::GridBlock block = grid().mergedBlock(rowOf("11:15"), 1);
    EXPECT_EQ(block.top, rowOf("11:00"));
    EXPECT_EQ(block.bottom, rowOf("11:30"));
}

// Presence 1 with an own colour gives bold white text on that colour, and layer 2 of the cell map
// holds the presence value. Presence 3 gives grey struck-through text. Presence 0 keeps plain
// black text.
TEST_F(DayPlanTest, PresenceMarksStyleTheCells) {
    model.color(4, "FF0000");  // blue
    addTermin("12:00", "12:15", 10, "D1;", {{"Anwesend", 1}, {"Farb_Id", 4}});
    addTermin("12:00", "12:15", 11, "D2;", {{"Anwesend", 3}});
    addTermin("12:15", "12:30", 11, "D2;", {{"Anwesend", 0}});
    showDay();
    const int row = rowOf("12:00");
    EXPECT_EQ(backColor(row, colOf(1)), 0xFF0000);
    EXPECT_TRUE(bold(row, colOf(1)));
    EXPECT_EQ(foreColor(row, colOf(1)), 0xFFFFFF);
    EXPECT_EQ(window->TableCells.value(row, colOf(1), 2), 1);
    EXPECT_TRUE(struck(row, colOf(2)));
    EXPECT_EQ(foreColor(row, colOf(2)), 0x808080);
    EXPECT_FALSE(bold(row + 1, colOf(2)));
    EXPECT_EQ(foreColor(row + 1, colOf(2)), 0);
}

// Colour ids for service, status, own colour and resource (0 for none), and the expected cell
// background.
struct ColourCase {
    const char* name;
    int serviceColor, statusColor, ownColor, resourceColor;
    qint32 cell;
};

// A case prints as its name, so the test list stays readable.
void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

class AppointmentColour : public DayPlanTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(AppointmentColour, LastValidColourWins) {
    const ColourCase& c = GetParam();
    model.color(1, "0000FF").color(2, "00FF00").color(3, "FF0000").color(4, "C0C0C0");
    model.method(5, "Massage", c.serviceColor);
    model.resource(1, "Adler", 0, c.resourceColor);
    // The status gets the case's colour id, and the appointment refers to that status by Status_Id
    // 3.
    model.status(3, refdata::StatusRec{QStringLiteral("Control"), c.statusColor});
    addTermin("13:00", "13:15", 10, "D1;U5;", {{"Farb_Id", c.ownColor}, {"Status_Id", 3}});
    showDay();
    EXPECT_EQ(backColor(rowOf("13:00"), colOf(1)), c.cell);
}

// Each case adds one more layer: resource, then service over resource, then status over service,
// then own colour over all. With none set, the cell takes gNormalTerminColor from SetUp.
INSTANTIATE_TEST_SUITE_P(Cases, AppointmentColour,
                         ::testing::Values(ColourCase{"Normal", 0, 0, 0, 0, 0xEEEEEE},
                                           ColourCase{"Resource", 0, 0, 0, 4, 0xC0C0C0},
                                           ColourCase{"ServiceOverResource", 1, 0, 0, 4, 0x0000FF},
                                           ColourCase{"StatusOverService", 1, 2, 0, 4, 0x00FF00},
                                           ColourCase{"OwnOverAll", 1, 2, 3, 4, 0xFF0000}),
                         [](const auto& info) { return std::string(info.param.name); });

// An appointment without a person shows its status name followed by a non-breaking space. Only the
// status without No_Pats is prefixed with "*".
TEST_F(DayPlanTest, TypeNameAndMarksOfAppointmentsWithoutPerson) {
    model.status(4, refdata::StatusRec{QStringLiteral("Block")});
    refdata::StatusRec noPersons{QStringLiteral("Meeting")};
    noPersons.No_Pats = refdata::kTrue;
    model.status(5, noPersons);
    addTermin("14:00", "14:15", 0, "D1;", {{"Status_Id", 4}});
    addTermin("14:00", "14:15", 0, "D2;", {{"Status_Id", 5}});
    showDay();
    EXPECT_EQ(cellText("14:00", 1), "*Block\u00A0");
    EXPECT_EQ(cellText("14:00", 2), "Meeting\u00A0");
}

// Moved two hours later and refreshed alone: its old rows are emptied and its new ones written,
// the other appointment stays, and its print line shows the new times.
TEST_F(DayPlanTest, RefreshOfOneAppointmentRewritesOnlyItsCells) {
    const int moved = addTermin("08:00", "08:30", 10, "D1;");
    addTermin("09:00", "09:15", 11, "D1;");
    showDay();
    data->database().execute(
        QStringLiteral("UPDATE Termine SET Datum_Beginn = Datum_Beginn + %1, Datum_Ende = "
                       "Datum_Ende + %1 WHERE Kennummer = %2")
            .arg(2.0 / 24)
            .arg(moved));
    fill(moved);
    EXPECT_EQ(cellText("08:00", 1), "");
    EXPECT_EQ(cellText("10:00", 1), "Muster, Eva");
    EXPECT_EQ(cellText("10:15", 1), "= Muster, Eva");
    EXPECT_EQ(cellText("09:00", 1), "Klein, Udo");
    ASSERT_EQ(window->PrintLines.size(), 2);
    EXPECT_TRUE(window->PrintLines.at(1).startsWith("10:00 - 10:30"));
}

TEST_F(DayPlanTest, RefreshOfAnAppointmentMovedToAnotherDayPlacesNothing) {
    const int moved = addTermin("08:00", "08:30", 10, "D1;");
    showDay();
    // For a move of one day back and one day forward, refreshing the appointment empties its
    // column; moving it back and refreshing places it at 08:00 again.
    for (double days : {-1.0, 1.0}) {
        data->database().execute(
            QStringLiteral("UPDATE Termine SET Datum_Beginn = Datum_Beginn + %1, Datum_Ende = "
                           "Datum_Ende + %1 WHERE Kennummer = %2")
                .arg(days)
                .arg(moved));
        fill(moved);
        for (int r = 1; r < grid().rows(); ++r)
            EXPECT_EQ(grid().textMatrix(r, 1), "") << r;
        data->database().execute(
            QStringLiteral("UPDATE Termine SET Datum_Beginn = Datum_Beginn - %1, Datum_Ende = "
                           "Datum_Ende - %1 WHERE Kennummer = %2")
                .arg(days)
                .arg(moved));
        fill(moved);
        EXPECT_EQ(cellText("08:00", 1), "Muster, Eva");
    }
}

// A negative value refreshes one column. The overlap of the two 09:00 appointments is written
// without "><" marks, and the later inserted one owns 09:00. The other column is untouched.
TEST_F(DayPlanTest, RefreshOfOneColumnWritesWithoutOverlapRules) {
    addTermin("09:00", "09:30", 10, "D1;");
    const int later = addTermin("09:00", "09:15", 11, "D1;");
    addTermin("09:00", "09:15", 11, "D2;");
    showDay();
    fill(-colOf(1));
    EXPECT_EQ(cellText("09:00", 1), "Klein, Udo");
    EXPECT_EQ(rowsOf(later, 1), QStringList{"09:00"});
    EXPECT_EQ(cellText("09:00", 2), "Klein, Udo");
    EXPECT_EQ(window->PrintLines.size(), 3);
}

// Filling for resource 2 alone leaves column 1 empty and selects that resource in the picker.
TEST_F(DayPlanTest, ReadingOneResourceSelectsItInThePicker) {
    addTermin("09:00", "09:30", 10, "D1;");
    addTermin("09:00", "09:30", 11, "D2;");
    showDay();
    fill(0, 2);
    EXPECT_EQ(cellText("09:00", 1), "");
    EXPECT_EQ(cellText("09:00", 2), "Klein, Udo");
    EXPECT_EQ(window->listResources->currentData(core::kItemDataRole).toInt(), 2);
}

TEST_F(DayPlanTest, AppointmentsWithoutValidResourceAreListed) {
    // Eleven columns: the query reads every appointment of the day.
    QString list11;
    for (int id = 1; id <= 11; ++id) {
        model.resource(id, QStringLiteral("R%1").arg(id));
        list11 += QStringLiteral("D%1;").arg(id);
    }
    model.page(0, dayPlanPage("Wide", list11));
    const int lost = addTermin("15:00", "15:30", 10, "D99;");
    addTermin("15:00", "15:30", 11, "D1;");
    showDay();
    QListWidget* list = window->listInkonsistenteTermine;
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "Muster, Eva [D99???]");
    EXPECT_EQ(list->item(0)->data(core::kItemDataRole).toInt(), lost);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->isVisibleTo(window.get()));
    EXPECT_EQ(window->ResWarningText, core::LoadText(528));
    EXPECT_EQ(window->imgAttention->toolTip(), core::LoadText(528));
    EXPECT_EQ(window->StatusBar1->currentMessage(), core::LoadText(528));
    EXPECT_FALSE(core::gIgnoreEvents);

    // Once the appointment is deleted, the next fill empties the list and hides it.
    data->database().execute(QStringLiteral("DELETE FROM Termine WHERE Kennummer = %1").arg(lost));
    fill();
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(list->isVisibleTo(window.get()));
}

// D77 is unknown, so the layout shows one message and leaves a grid with only its header cell.
TEST_F(DayPlanTest, PageWithoutUsableResourcesShowsMessageAndNoRows) {
    model.page(0, dayPlanPage("Empty", "D77;"));
    model.install();
    PromptScript prompts;
    prompts.expectMessage(
        PromptScript::exactly("No resources were assigned to the calendar view \"Empty\"."));
    timeslot::InitDayTable(*window, -1);
    EXPECT_EQ(grid().rows(), 1);
    EXPECT_EQ(grid().cols(), 1);
    EXPECT_EQ(prompts.shown().at(0).title, "Schedule without assigned resources");
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbExclamation);
    EXPECT_FALSE(core::gIgnoreEvents);
}

// A layout for resource 2 alone gives two columns. With an empty date box the fill writes nothing,
// not even a title line; with a date set, filling resource 2 shows its appointment.
TEST_F(DayPlanTest, OneResourceLayoutAndNoDateInTheBox) {
    addTermin("09:00", "09:30", 11, "D2;");
    model.install();
    timeslot::InitDayTable(*window, 2);
    EXPECT_EQ(grid().cols(), 2);
    EXPECT_EQ(window->SelectedResource, 2);
    window->tbFormDate->setText(QString());
    core::gCurrentDate = day();
    fill();
    EXPECT_EQ(window->PrintLines.size(), 0);  // nothing filled
    window->tbFormDate->setText(QStringLiteral("02.06.2027"));
    fill(0, 2);
    EXPECT_EQ(cellText("09:00", 2), "Klein, Udo");
}

// With availability shown, the grid background takes the highlight colour and booked cells turn
// grey.
TEST_F(DayPlanTest, ShowAvailablePaintsBookedCellsGrey) {
    addTermin("09:00", "09:15", 10, "D1;");
    addTermin("10:00", "10:15", -1, "D1;", {{"Basic", true}});
    showDay();
    window->ShowAvailable = true;
    fill();
    EXPECT_EQ(grid().backColor(), window->ColorHighlight);
    EXPECT_EQ(backColor(rowOf("09:00"), colOf(1)), window->ColorGrey);
    EXPECT_EQ(backColor(rowOf("10:00"), colOf(1)), 0);  // a free pattern slot keeps the grid's
}

// Only resources marked in the reference data get columns. The time range comes from page 1 (07:00
// to 19:00), and 49 labels include both ends. The picker is hidden, and the collision option set
// beforehand stays on.
TEST_F(DayPlanTest, SelectedResourcesLayoutUsesTheRangeOfTheirPages) {
    model.resource(3, "Cart");
    model.page(1, dayPlanPage("Long", "D2;D3;", 30, "07:00", "19:00"));
    model.install();
    refdata::gResources[2].Marked = refdata::kTrue;
    refdata::gResources[3].Marked = refdata::kTrue;
    window->ShowCollisions = true;
    timeslot::InitDayTableSelected(*window, 2);
    EXPECT_EQ(grid().cols(), 3);
    EXPECT_EQ(grid().textMatrix(0, 1), "Berg");
    EXPECT_EQ(grid().textMatrix(0, 2), "Cart");
    EXPECT_EQ(window->SelectedResource, 2);
    EXPECT_FALSE(window->listResources->isVisibleTo(window.get()));
    EXPECT_TRUE(window->ShowCollisions);  // the view options stay
    EXPECT_EQ(grid().textMatrix(1, 0), "07:00");
    EXPECT_EQ(grid().textMatrix(grid().rows() - 1, 0), "19:00");
    EXPECT_EQ(grid().rows(), 1 + 49);
}

// One marked resource and a wanted type of 4. Free slots of that type are highlighted; a booking
// and a free slot of another type stay grey, like the grid background.
TEST_F(DayPlanTest, SearchedResourcesShowWhereTheAppointmentCouldGo) {
    model.status(4, refdata::StatusRec{QStringLiteral("Slot")});
    addTermin("09:00", "09:15", 10, "D2;");                     // booked: grey
    addTermin("10:00", "10:15", 0, "D2;", {{"Status_Id", 4}});  // free slot of the type
    addTermin("11:00", "11:15", 0, "D2;", {{"Status_Id", 1}});  // free slot of another type
    model.install();
    refdata::gResources[2].Marked = refdata::kTrue;
    timeslot::InitDayTableSelected(*window, 2);
    core::gCurrentDate = day();
    window->tbFormDate->setText(QStringLiteral("02.06.2027"));
    window->ShowAvailable = true;
    window->ShowSearchedResources = true;
    timeslot::gMarkedResourceCount = 1;
    timeslot::gCurrentTerminType = 4;
    fill();
    EXPECT_EQ(grid().backColor(), window->ColorGrey);
    EXPECT_EQ(backColor(rowOf("09:00"), 1), window->ColorGrey);
    EXPECT_EQ(backColor(rowOf("10:00"), 1), window->ColorHighlight);
    EXPECT_EQ(backColor(rowOf("11:00"), 1), window->ColorGrey);
    EXPECT_FALSE(window->ShowSearchedResources);  // lasts one fill

    // Without a chosen type the marked columns are painted whole.
    timeslot::gCurrentTerminType = 0;
    window->ShowSearchedResources = true;
    fill();
    EXPECT_EQ(backColor(rowOf("12:00"), 1), window->ColorHighlight);
}

TEST_F(DayPlanTest, QueryThatCannotBeOpenedIsReportedAndTheGridDrawsAgain) {
    addTermin("09:00", "09:30", 10, "D1;");
    showDay();
    // Without Patienten the fill's query cannot open. Exactly one critical message appears, its
    // text ends with text 529 after a blank line, and grid drawing is switched on again.
    data->dropTable(QStringLiteral("Patienten"));
    PromptScript prompts;
    prompts.expectMessage(core::LoadText(529));
    fill();
    ASSERT_EQ(prompts.shown().size(), 1U);
    EXPECT_EQ(prompts.shown().at(0).icon, ui::vbCritical);
    EXPECT_TRUE(prompts.shown().at(0).text.contains("\r\n\r\n" + core::LoadText(529)));
    EXPECT_TRUE(grid().redraw());
    EXPECT_FALSE(core::gIgnoreEvents);
}

TEST_F(DayPlanTest, DatabaseThatCannotBeUsedEndsTheFillQuietly) {
    addTermin("09:00", "09:30", 10, "D1;");
    showDay();
    const QString shown = cellText("09:00", 1);
    ASSERT_FALSE(shown.isEmpty());
    // A closed connection ends the fill without any message, the grid draws again, and it keeps
    // the cells of the last fill.
    core::gDB.close();
    fill();
    EXPECT_TRUE(grid().redraw());
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_EQ(cellText("09:00", 1), shown);  // the day as it was read last
}

}  // namespace

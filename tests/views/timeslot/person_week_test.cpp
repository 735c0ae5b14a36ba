/*
 * Checks the week view of one person: InitPatWeekTable lays out the grid and Fill_PatWeekTable
 * fills it with that person's appointments from the fixture's data. Fill writes into the rows and
 * columns that init made, so init must run first. Each test adds appointments through the fixture
 * and sets global options where it needs them. It then reads back cell texts, fonts, colours, the
 * TableCells map and the print lines. In that map, field 0 is the appointment id, field 1 the
 * person, and field 2 holds the last argument given to addAppointment.
 */
#include "views/timeslot/person_week.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QToolButton>

#include "calendar/calendar_state.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "week_view_fixture.h"

namespace {

// The week of Erika Muster (person 10) from Wednesday 16 December 2026: DisplayDays 7 of
// page 1 gives day columns 1 to 8; the slot rows are those of page 0 (7:30 to 18:00).
class PersonWeekTest : public WeekViewTest {
  protected:
    // Init and fill always run as a pair. Person 10 is the one the fixture's comment describes,
    // and 0 stands for no person.
    void showPersonWeek(qint32 person = 10) {
        timeslot::InitPatWeekTable(window());
        timeslot::Fill_PatWeekTable(window(), person);
    }
    // The third argument of value picks field 0 of the cell, the appointment id. An empty cell
    // reads as 0.
    qint32 cellId(int row, int col) { return window().TableCells.value(row, col, 0); }
};

// Person 10's two appointments overlap from 8:30 to 9:00, and the one added later owns those rows.
// Person 11's appointment at the same time does not appear in this view.
TEST_F(PersonWeekTest, TheLaterAppointmentOverwritesWhereTheyMeet) {
    const int first =
        addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                       QStringLiteral("D3;"), 10, 0, false, QString(), 1);
    const int later =
        addAppointment(QStringLiteral("2026-12-17 08:30"), QStringLiteral("2026-12-17 09:30"),
                       QStringLiteral("D5;"), 10, 0, false, QString(), 2);
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 09:00"),
                   QStringLiteral("D4;"), 11);
    showPersonWeek();

    // Column 1 is Wednesday the 16th, so column 2 is Thursday the 17th.
    const int thursday = 2;
    // Each pair is a slot row and the id expected there. The 9:30 row is where the later
    // appointment ends and stays empty, so the end time itself is not filled.
    const std::vector<std::pair<const char*, int>> owners = {{"08:00", first}, {"08:15", first},
                                                             {"08:30", later}, {"08:45", later},
                                                             {"09:15", later}, {"09:30", 0}};
    for (const auto& [time, id] : owners) {
        const int row = rowOf(QString::fromLatin1(time));
        EXPECT_EQ(cellId(row, thursday), id) << time;
        // Only a filled cell carries the person in field 1.
        if (id != 0) {
            EXPECT_EQ(window().TableCells.value(row, thursday, 1), 10) << time;
        }
    }
    // Field 2 follows the last argument given to addAppointment: 1 for the first appointment and 2
    // for the later one.
    EXPECT_EQ(window().TableCells.value(rowOf(QStringLiteral("08:15")), thursday, 2), 1);
    EXPECT_EQ(window().TableCells.value(rowOf(QStringLiteral("08:30")), thursday, 2), 2);
    // Texts are written as they are, with no overlap form.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), thursday), QStringLiteral(" [Dr. Adler]"));
    // A follow-up row shows bars instead of repeating the first row's text.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:15")), thursday), QStringLiteral("    ||"));
    // The later appointment's first row shows its own resource in brackets, not the first
    // appointment's.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:30")), thursday), QStringLiteral(" [Room 1]"));
    // The font of the presence mark: "present" is bold.
    EXPECT_TRUE(grid().effectiveFont(rowOf(QStringLiteral("08:00")), thursday).bold());
    // Header row 0 carries no person.
    EXPECT_EQ(window().TableCells.value(0, thursday, 1), 0);
}

// Turning off appointment info in the day plan does not hide the note. The appointment added with
// true as its sixth argument is marked with a leading dot.
TEST_F(PersonWeekTest, NotesAlwaysShowAndPatternsAreMarked) {
    core::gAppointmentinfo_im_Tagesplan = false;
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:30"),
                   QStringLiteral("D3;"), 10, 2, true, QStringLiteral("bring x-ray"));
    const int bare = addAppointment(QStringLiteral("2026-12-16 10:00"),
                                    QStringLiteral("2026-12-16 10:15"), QString(), 10);
    showPersonWeek();
    // The text is the dot, the type's name and a no-break space, then the note and the bracketed
    // resource.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1),
              QStringLiteral(".Control\u00A0; bring x-ray [Dr. Adler]"));
    // No type, note, resource or service: an empty text, but the colour and the cell map.
    EXPECT_TRUE(text(rowOf(QStringLiteral("10:00")), 1).isEmpty());
    // The cell still maps to its appointment even though its text is empty.
    EXPECT_EQ(cellId(rowOf(QStringLiteral("10:00")), 1), bare);
    // This is the colour expected for an appointment with no type.
    EXPECT_EQ(backColor(rowOf(QStringLiteral("10:00")), 1), 0xEEEEEE);
    // The type's colour.
    EXPECT_EQ(backColor(rowOf(QStringLiteral("08:15")), 1), 0x00FF00);
}

// Checks the follow-up rows of two 45-minute appointments, one with a service (U7) and one with
// only a resource, under each value of gFillSubsequentCelldetails and gTableMergeRows.
TEST_F(PersonWeekTest, FollowUpTextsKeepTheirBlanks) {
    const int withService =
        addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:45"),
                       QStringLiteral("U7;"), 10);
    addAppointment(QStringLiteral("2026-12-17 08:00"), QStringLiteral("2026-12-17 08:45"),
                   QStringLiteral("D3;"), 10);
    struct Case {
        const char* title;
        int option;
        bool merge;
        const char* serviceRow;  // the second row of the appointment with a service
        const char* plainRow;    // the second row of the one without
    };
    // Options 1 and 2 put "   = " and the service text on each follow-up row of the service
    // appointment. For the plain one, option 1 repeats its full text after the prefix and option 2
    // shows bars. Option 5 leaves both empty, and merged rows repeat the first row's text without
    // a prefix.
    const std::vector<Case> cases = {
        {"bars", 0, false, "    ||", "    ||"},
        {"services, else the full text", 1, false, "   = Mas", "   =  [Dr. Adler]"},
        {"services, else bars", 2, false, "   = Mas", "    ||"},
        {"nothing", 5, false, "", ""},
        {"merged rows carry the full text", 0, true, "Mas", " [Dr. Adler]"},
    };
    // The grid is laid out only once. Every case refills it, so each refill must replace what the
    // previous case wrote.
    timeslot::InitPatWeekTable(window());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        core::gFillSubsequentCelldetails = c.option;
        core::gTableMergeRows = c.merge;
        timeslot::Fill_PatWeekTable(window(), 10);
        // First rows look the same under every option: the service abbreviation, or the bracketed
        // resource.
        EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 1), QStringLiteral("Mas"));
        EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 2), QStringLiteral(" [Dr. Adler]"));
        for (const char* time : {"08:15", "08:30"}) {
            EXPECT_EQ(text(rowOf(QString::fromLatin1(time)), 1), QString::fromUtf8(c.serviceRow));
            EXPECT_EQ(text(rowOf(QString::fromLatin1(time)), 2), QString::fromUtf8(c.plainRow));
        }
        // Whatever text a follow-up row shows, its cell still maps to the appointment.
        EXPECT_EQ(cellId(rowOf(QStringLiteral("08:30")), 1), withService);
    }
}

// Adds a second day page (type 0) running from 7:00 to 19:00 in 30-minute steps, and cuts page 1
// to two display days. The slot rows must then run from the earliest start to the latest end among
// the day pages.
TEST_F(PersonWeekTest, DayColumnsAndSlotRowsSpanTheDayPages) {
    refdata::PageRec day = refdata::gPages[0];
    day.PageType = 0;
    day.ZeitBeginn = vb::toOleTime(QTime(7, 0));
    day.ZeitEnde = vb::toOleTime(QTime(19, 0));
    day.TableTimeDiff = 30;
    refdata::gPages.append(day);
    // DisplayDays 2 gives three day columns, one more than the value, just as 7 gives 8 in the
    // fixture.
    refdata::gPages[1].DisplayDays = 2;
    showPersonWeek();
    EXPECT_EQ(calendar::gTableMode, 11);
    EXPECT_EQ(window().PageStatusFilter, QStringLiteral("-1"));
    EXPECT_EQ(grid().cols(), 4);  // the time column and 3 days
    // Rows 0 to 2 are headers, so row 3 is the first slot row.
    EXPECT_EQ(text(3, 0), QStringLiteral("07:00"));
    EXPECT_EQ(text(grid().rows() - 1, 0), QStringLiteral("19:00"));
    // Column 3 is Friday the 18th.
    EXPECT_TRUE(showsWeekday(3, QStringLiteral("Fri"))) << text(1, 3).toStdString();
    EXPECT_EQ(text(0, 0), QStringLiteral("CW"));
    EXPECT_TRUE(window().lbKalenderwoche->isHidden());
    EXPECT_TRUE(window().btnShowAvailable->isHidden());
    // The title is the view name, the start date and the person as surname, first name.
    EXPECT_EQ(window().PrintTitle, QStringLiteral("Week schedule > 16/12/2026 : Muster, Erika"));
}

// One appointment lasting a full day names two resources, a service, and D99, which is no known
// resource. It checks how the print line and the cell text handle each of them.
TEST_F(PersonWeekTest, PrintLinesNameTheResourcesAndServices) {
    addAppointment(QStringLiteral("2026-12-18 08:00"), QStringLiteral("2026-12-19 08:00"),
                   QStringLiteral("D3;U7;D99;"), 10, 0, false, QStringLiteral("note"));
    showPersonWeek();
    // Print lines are the title, a blank line, a day heading padded with 30 '=', and then one line
    // per appointment. That line gives start time, end date and time, the note, and only the known
    // resource and service names.
    EXPECT_EQ(
        printLines(),
        (QStringList{QStringLiteral("Week schedule > 16/12/2026 : Muster, Erika"), QString(),
                     QStringLiteral("Fri, 18/12/2026  ") + QString(30, QLatin1Char('=')),
                     QStringLiteral("08:00 - 19/12/2026 08:00    note  [Dr. Adler] [Massage]")}));
    // In the cell text the unknown id is marked with question marks, and the service abbreviation
    // follows a colon.
    EXPECT_EQ(text(rowOf(QStringLiteral("08:00")), 3),
              QStringLiteral("note [Dr. Adler] [D99???] : Mas"));
    // Row 3, Saturday's first slot row, holds the same appointment carried past midnight.
    EXPECT_EQ(cellId(3, 4), cellId(rowOf(QStringLiteral("08:00")), 3));
}

TEST_F(PersonWeekTest, NothingForNoPersonAndOnlyTheTitleForAPersonWithoutAppointments) {
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:30"),
                   QStringLiteral("D3;"), 10);
    // With person 0 no title is set.
    showPersonWeek(0);
    EXPECT_TRUE(window().PrintTitle.isEmpty());
    // Person 11 has no appointments, so only the title is printed and the 8:00 slot stays empty
    // even though person 10 has an appointment then.
    showPersonWeek(11);
    EXPECT_EQ(printLines(),
              QStringList{QStringLiteral("Week schedule > 16/12/2026 : Beispiel, Hans")});
    EXPECT_EQ(cellId(rowOf(QStringLiteral("08:00")), 1), 0);
    EXPECT_TRUE(showsWeekday(1, QStringLiteral("Wed"))) << text(1, 1).toStdString();
}

// While ShowBasicOnly is set, only the pattern appointment (sixth argument true) is filled. The
// fill then clears that flag and leaves ShowCollisions as it was.
TEST_F(PersonWeekTest, OnlyPatternsWhileAskedAndAFailingQueryIsReported) {
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 08:30"),
                   QStringLiteral("D3;"), 10, 0, true);
    addAppointment(QStringLiteral("2026-12-16 09:00"), QStringLiteral("2026-12-16 09:30"),
                   QStringLiteral("D3;"), 10);
    timeslot::InitPatWeekTable(window());
    window().ShowBasicOnly = true;
    window().ShowCollisions = true;
    timeslot::Fill_PatWeekTable(window(), 10);
    EXPECT_NE(cellId(rowOf(QStringLiteral("08:00")), 1), 0);
    EXPECT_EQ(cellId(rowOf(QStringLiteral("09:00")), 1), 0);
    EXPECT_FALSE(window().ShowBasicOnly);
    EXPECT_TRUE(window().ShowCollisions);  // the other options stay

    // Dropping the appointments table makes the query fail. The test expects exactly one message
    // with this title, and afterwards events are handled again, redraw is back on and the day
    // headers are still drawn.
    data_.dropTable(QStringLiteral("Termine"));
    PromptScript prompts;
    prompts.expectMessage("");
    timeslot::Fill_PatWeekTable(window(), 10);
    ASSERT_EQ(prompts.shown().size(), 1U);
    EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error filling schedule"));
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_TRUE(grid().redraw());
    EXPECT_TRUE(showsWeekday(1, QStringLiteral("Wed"))) << text(1, 1).toStdString();
}

}  // namespace

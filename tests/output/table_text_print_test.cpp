/*
 * Tests that the print parser lays appointment lists onto a recording surface, either the
 * fixture's printer or the dialog's preview, and then reads back what was recorded: texts with
 * their rectangles and font sizes, colour boxes, page numbers and the end of the job.
 * TableTextPrintTest covers the detailed list: running over several pages with a header and a
 * footer, wrapping long lines, and stopping early in the preview. ColumnPrintTest prepares one
 * day-plan column with a status and covers the column list, its walk through free slots, a failed
 * end of the job and the refusal outside the day plan. Each test fills the database through the
 * fixture, calls showDay so the window holds that day, and only then prints.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "calendar/calendar_state.h"
#include "core/program_preferences.h"
#include "output/print_parser.h"
#include "platform/ui/grid_model.h"
#include "print_fixture.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"

namespace {

using Kind = print::RecordingSurface::Kind;

// Adds nothing to PrintFixture; each test installs its own data.
class TableTextPrintTest : public PrintFixture {};

TEST_F(TableTextPrintTest, DetailedListOfABusyDayRunsOverPagesWithHeaderAndFooter) {
    // 400 appointments fill more than two printer pages, which the page-count assertion below
    // depends on.
    addBusyDay(400);
    showDay();
    core::gPrintHeaderEnabled = true;
    // The CRLF in the company header must come out as two separate text lines on the first page.
    refdata::gReferenceModel.gCompanyHeader = QStringLiteral("Praxis Sonne\r\nHauptstr. 1");
    const print::RecordingSurface out = printOnPrinter(output::kPrintDetailedList);

    // The header opens the first page only, followed by a blank line.
    const QStringList first = out.texts(0);
    // At least three texts are needed: the two header lines, and the view's title as index 2,
    // which is checked at the end.
    ASSERT_GE(first.size(), 3);
    EXPECT_EQ(first[0], "Praxis Sonne");
    EXPECT_EQ(first[1], "Hauptstr. 1");
    ASSERT_GT(out.pageCount(), 2);
    for (int page = 1; page < out.pageCount(); ++page)
        EXPECT_FALSE(out.texts(page).contains("Praxis Sonne")) << page;

    // Later pages start at the top of the offset area (CurrentY 0 below ScaleTop -1000);
    // no line runs past the bottom of the printable area.
    double lowest = 0;
    // Text items on every page count here, so the bottom limit holds for each page and not only
    // for the last one.
    for (const auto& item : out.items()) {
        if (item.kind != Kind::Text)
            continue;
        lowest = std::max(lowest, item.rect.bottom());
        // The printer uses 12-point text; the preview test below expects 6 for the same list.
        EXPECT_EQ(item.fontSize, 12);
    }
    EXPECT_LE(lowest, printer->scaleHeight());
    const auto pageTop = [&](int page) {
        for (const auto& item : out.items()) {
            if (item.kind == Kind::Text && item.page == page)
                return item.rect.top();
        }
        // A page without any text yields -1, so a missing second page also fails the check below.
        return -1.0;
    };
    EXPECT_EQ(pageTop(1), 1000);

    // Every appointment is listed once, in time order.
    const QString all = out.texts().join(QLatin1Char('\n'));
    for (int i = 0; i < 400; ++i) {
        // The word boundaries keep Muster1 from matching inside Muster10 or Muster100, so each of
        // the 400 names is counted on its own.
        const QRegularExpression person(QStringLiteral("\\bMuster%1\\b").arg(i));
        EXPECT_EQ(all.count(person), 1) << i;
    }
    // Comparing the first positions of the day's first and last slots checks the overall order,
    // not every neighbour.
    EXPECT_LT(all.indexOf(QStringLiteral("08:00 - 08:15")),
              all.indexOf(QStringLiteral("17:45 - 18:00")));

    // The footer follows the last line after a blank line; the job is ended.
    const QStringList lines = out.lines();
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("(Printed "))) << lines.last().toStdString();
    EXPECT_TRUE(lines.last().endsWith(QLatin1Char(')')));
    // A last item of kind EndDoc shows the printer job was closed; the preview never records one.
    EXPECT_EQ(out.items().back().kind, Kind::EndDoc);
    EXPECT_EQ(out.texts(0)[2].left(3), "Day");  // the view's title line after the header
}

TEST_F(TableTextPrintTest, DetailedListWrapsLongLinesWithIndentedContinuations) {
    model.resource(1, QStringLiteral("Adler")).page(0, dayPlanPage("Day", "D1;"));
    addPerson(10, QStringLiteral("Muster"), QStringLiteral("Eva"));
    QString note;
    // Each word is "word" plus a three-digit zero-padded number and a blank, so the trimmed note
    // has 15 × 8 − 1 = 119 characters, more than one 80-character line holds.
    for (int i = 0; i < 15; ++i)
        note += QStringLiteral("word%1 ").arg(i, 3, 10, QLatin1Char('0'));
    addTermin("09:00", "09:30", 10, "D1;", {{QStringLiteral("Info"), note.trimmed()}});
    showDay();
    const print::RecordingSurface out = printOnPrinter(output::kPrintDetailedList);
    // The appointment's line breaks at the last blank within 80 characters; its
    // continuation starts at the first tab stop.
    int continuations = 0;
    for (const auto& item : out.items()) {
        // A continuation is recognised by a text that starts with a note word and sits exactly at
        // the tab stop's x position.
        if (item.kind == Kind::Text && item.text.startsWith(QStringLiteral("word")) &&
            item.rect.left() == print::PrintSurface::kTabStop)
            ++continuations;
    }
    // Exactly one continuation means the appointment line with its 119-character note takes two
    // printed lines.
    EXPECT_EQ(continuations, 1);
    // The 80-character limit holds for every text, header and footer included.
    for (const QString& text : out.texts())
        EXPECT_LE(text.size(), 80) << text.toStdString();
}

TEST_F(TableTextPrintTest, PreviewStopsAtTheBottomOfThePictureAndStillShowsTheFooter) {
    addBusyDay(400);
    showDay();
    const print::RecordingSurface out = printOnPreview(output::kPrintDetailedList);
    const QStringList lines = out.lines();
    // With 400 appointments, fewer than 100 lines shows the preview stopped at the bottom of its
    // picture, yet the footer is still drawn as the last line.
    EXPECT_LT(lines.size(), 100);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("(Printed ")));
    EXPECT_EQ(out.pageCount(), 1);
    // The preview draws on one picture and ends no job.
    EXPECT_FALSE(out.ended());
    for (const auto& item : out.items())
        EXPECT_EQ(item.fontSize, 6);
}

// A day-plan column: Adler (practitioner) with a room, two services and a status.
class ColumnPrintTest : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        installPractice();
        // Status 3 is referenced by the first appointment's Status_Id, and its name opens that
        // appointment's line.
        model.status(3, refdata::StatusRec{QStringLiteral("Kontrolle")});
    }
};

TEST_F(ColumnPrintTest, ColumnListReadsTheColumnsAppointmentsFromTheDatabase) {
    // The expected line joins the status, the person, the info, the room in brackets and, after
    // the colon, the services joined by " + ".
    addTermin(
        "08:00", "08:30", 10, "D1;D2;U7;U8;",
        {{QStringLiteral("Status_Id"), 3}, {QStringLiteral("Info"), QStringLiteral("X-ray")}});
    // Person 0 has no name and is printed as "?".
    addTermin("09:00", "09:15", 0, "D1;");
    // An unknown resource in the middle of the list is skipped; the service after it counts.
    addTermin("10:00", "10:15", 0, "D1;D99;U7;");
    addTermin("11:00", "11:15", 10, "D2;");  // another column
    showDay();
    // The column list prints the column whose index is stored in GridFixedCols, here resource 1's
    // column.
    window->GridFixedCols = static_cast<quint8>(colOf(1));
    const print::RecordingSurface out = printOnPrinter(output::kPrintColumnList);
    const QStringList lines = out.lines();
    ASSERT_GE(lines.size(), 5) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(" Adler"))) << lines[0].toStdString();
    // A blank line separates the column's title from its appointments.
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "08:00\tKontrolle Muster, Eva; X-ray [Raum 1] : MA + FA");
    EXPECT_EQ(lines[3], "09:00\t?");
    EXPECT_EQ(lines[4], "10:00\tMA");
    // Five lines exactly: the 11:00 appointment belongs to D2 and is not listed.
    EXPECT_EQ(lines.size(), 5);
}

TEST_F(ColumnPrintTest, ColumnWalkWithGapsPrintsEachAppointmentOnceAndEveryFreeSlot) {
    addTermin("09:00", "10:00", 10, "D1;");
    showDay();
    window->GridFixedCols = static_cast<quint8>(colOf(1));
    const print::RecordingSurface out = printOnPreview(output::kPrintColumnList, true);
    const QStringList lines = out.lines();
    // Title, blank, then 08:00 .. 08:45 free, 09:00 the appointment, 10:00 .. 12:00 free.
    ASSERT_EQ(lines.size(), 2 + 4 + 1 + 9) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines[2], "08:00");
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("09:00\tMuster, Eva")))
        << lines[6].toStdString();
    EXPECT_EQ(lines[7], "10:00");
    // The hour-long appointment covers the 09:15 slot, so it is printed once and the slots it
    // covers are not.
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("09:15")));
    // One colour marker, beside the appointment's time.
    int boxes = 0;
    for (const auto& item : out.items()) {
        if (item.kind == Kind::Box) {
            ++boxes;
            // The marker is square.
            EXPECT_EQ(item.rect.width(), item.rect.height());
        }
    }
    // Free slots get no marker, so a single appointment yields a single box.
    EXPECT_EQ(boxes, 1);
}

TEST_F(ColumnPrintTest, FailedEndOfTheJobIsReported) {
    addTermin("09:00", "09:15", 10, "D1;");
    showDay();
    // The failing end of the job makes the parser show the printer's error text, then a blank
    // line, then its own message.
    printer->failEndDoc(QStringLiteral("Printer out of paper"));
    PromptScript prompts;
    prompts.expectMessage("The printout was not successful.");
    printOnPrinter(output::kPrintDetailedList);
    ASSERT_EQ(prompts.shown().size(), 1U);
    EXPECT_EQ(prompts.shown()[0].title, "Error while printing the appointments list");
    EXPECT_EQ(prompts.shown()[0].text,
              "Printer out of paper\r\n\r\nThe printout was not successful.");
}

TEST_F(ColumnPrintTest, ColumnListOutsideTheDayPlanRefusesAndPrintsTheOldText) {
    showDay();
    // Table mode 9 is not the day plan: the column list shows a message and the preview shows only
    // PrintTitle2 as the view left it.
    calendar::gTableMode = 9;
    window->PrintTitle2 = QStringLiteral("left by the view");
    PromptScript prompts;
    prompts.expectMessage("is for DaySchedule only");
    const print::RecordingSurface out = printOnPreview(output::kPrintColumnList);
    EXPECT_EQ(out.texts(), QStringList{"left by the view"});
}

}  // namespace

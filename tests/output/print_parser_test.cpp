/*
 * Tests Print_Parser, which sends the day plan window to the printer, to a preview or to mail in a
 * given mode. The recording surfaces show what was drawn, in which font, whether the job ended and
 * how copies and orientation were left. Other tests cover the printout of one appointment: its
 * layout, text wrapping and bold fields, no job for a missing appointment, and the preview without
 * person or note.
 */
#include "output/print_parser.h"

#include <gtest/gtest.h>

#include <QUrl>
#include <QUrlQuery>

#include "calendar/calendar_state.h"
#include "core/person_helpers.h"
#include "core/program_preferences.h"
#include "output/termin_details_print.h"
#include "platform/os/shell.h"
#include "print_fixture.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"

namespace {

using Kind = print::RecordingSurface::Kind;

class PrintParserTest : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        installPractice();
    }
    // Counts the recorded items of one kind.
    int count(const print::RecordingSurface& s, Kind kind) {
        return static_cast<int>(std::count_if(s.items().begin(), s.items().end(),
                                              [kind](const auto& i) { return i.kind == kind; }));
    }
};

TEST_F(PrintParserTest, GridPictureOnThePrinterFillsOnePageAndResetsThePrinter) {
    addTermin("09:00", "10:00", 10, "D1;");
    showDay();
    const print::RecordingSurface out =
        printOnPrinter(output::kPrintGridPicture, false, 2 /* landscape */, 5);
    ASSERT_EQ(count(out, Kind::Picture), 1);
    const auto picture = std::find_if(out.items().begin(), out.items().end(),
                                      [](const auto& i) { return i.kind == Kind::Picture; });
    // 500 twips in from the corner; 92 % of the landscape width less 500 twips.
    EXPECT_EQ(picture->rect.left(), 500);
    // 16838 twips is the long side of an A4 sheet, so the width is nearbyint(0.92 × 16338) =
    // 15031.
    EXPECT_EQ(picture->rect.width(), std::nearbyint(0.92 * (16838 - 500)));
    EXPECT_EQ(out.texts(), QStringList{window->PrintTitle});
    EXPECT_EQ(out.items().front().fontSize, 10);
    EXPECT_EQ(count(out, Kind::NewPage), 0);
    EXPECT_TRUE(out.ended());
    // The job was made with 5 copies in landscape and the printer set back afterwards.
    EXPECT_EQ(out.copies(), 1);
    EXPECT_EQ(out.orientation(), print::kPortrait);
}

TEST_F(PrintParserTest, GridPictureOnThePreviewUsesTheSmallFont) {
    showDay();
    const print::RecordingSurface out = printOnPreview(output::kPrintGridPicture);
    EXPECT_EQ(count(out, Kind::Picture), 1);
    // The preview uses 7-point text instead of the printer's 10 and does not end a job.
    EXPECT_EQ(out.items().front().fontSize, 7);
    EXPECT_FALSE(out.ended());
}

TEST_F(PrintParserTest, UnknownDevicesAndModesOutputNothing) {
    showDay();
    print::RecordingSurface preview = print::RecordingSurface::preview();
    // Device values 99 and 2 draw nothing on the preview.
    output::Print_Parser(*window, &preview, 99, output::kPrintDetailedList, 0, 1, false, 0);
    output::Print_Parser(*window, &preview, 2, output::kPrintDetailedList, 0, 1, false, 0);
    EXPECT_TRUE(preview.items().empty());
    // Mode 4 prints nothing, yet the printer still ends up with one copy in portrait.
    const print::RecordingSurface out = printOnPrinter(4, false, 0, 5);
    EXPECT_TRUE(out.items().empty());
    EXPECT_EQ(out.copies(), 1);
    EXPECT_EQ(out.orientation(), print::kPortrait);
}

TEST_F(PrintParserTest, MailSendsTheViewsLinesToTheLoadedPerson) {
    showDay();
    window->PrintLines.recreate(3);
    window->PrintLines.set(0, QStringLiteral("Eva's appointments"));
    window->PrintLines.set(1, QStringLiteral("02.06.2027 09:00"));
    window->PrintLines.set(2, QStringLiteral("09.06.2027 10:00"));
    core::gPerson.eMail = QStringLiteral("eva@example.org");
    QUrl sent;
    const os::UrlOpener previous = os::setUrlOpener([&](const QUrl& url) {
        sent = url;
        return true;
    });
    output::Print_Parser(*window, nullptr, output::kOutputMail, output::kPrintGridPicture, 0, 1,
                         false, 0);
    // The opener and the person are restored before the checks, so a failing check leaves no state
    // behind.
    os::setUrlOpener(previous);
    core::gPerson = core::PersonRec{};
    EXPECT_EQ(sent.scheme(), "mailto");
    EXPECT_EQ(sent.path(), "eva@example.org");
    const QUrlQuery query(sent);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "List of appointments");
    // Each print line is followed by CR LF, including the last one.
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
              "Eva's appointments\r\n02.06.2027 09:00\r\n09.06.2027 10:00\r\n");
    // Mailing never touches the printer.
    EXPECT_TRUE(printer->items().empty());
}

TEST_F(PrintParserTest, DetailPrintoutLaysOutTheAppointment) {
    QString note;
    for (int i = 0; i < 20; ++i)
        note += QString(9, QChar(QLatin1Char('a' + i % 26))) + QStringLiteral(" ");
    // Adding "z" makes the last word 10 letters long. Each wrapped line ends before a blank, and
    // the blank is dropped: characters 0 to 88, 90 to 178, and 180 to the end.
    note.chop(1);  // 199 characters, blanks at 10, 20, ..., 190
    note += QStringLiteral("z");
    const int id =
        addTermin("09:00", "09:30", 10, "D1;U7;U8;D2;", {{QStringLiteral("Info"), note}});
    showDay();
    calendar::gSelectedTerminId = id;
    // With the header enabled, the company header and a blank line come first.
    core::gPrintHeaderEnabled = true;
    refdata::gReferenceModel.gCompanyHeader = QStringLiteral("Praxis Sonne");
    const print::RecordingSurface out = printOnPrinter(output::kPrintAppointment);
    const QStringList lines = out.lines();
    const QStringList expected = {"Praxis Sonne",
                                  "",  // the header and a blank line
                                  "Patient",
                                  "Muster, Eva",
                                  "",
                                  "Appointment",
                                  "Wednesday, 02.06.2027",
                                  "09:00",
                                  "",
                                  "Massage Fango Raum 1 ",
                                  "",
                                  note.mid(0, 89),
                                  note.mid(90, 89),
                                  note.mid(180)};
    EXPECT_EQ(lines, expected);
    for (const auto& item : out.items()) {
        if (item.kind != Kind::Text)
            continue;
        // Only the person's name, the date and the time are bold; every text is 12 point.
        const bool bold = item.text == "Muster, Eva" || item.text == "Wednesday, 02.06.2027" ||
                          item.text == "09:00";
        EXPECT_EQ(item.bold, bold) << item.text.toStdString();
        EXPECT_EQ(item.fontSize, 12);
    }
    EXPECT_TRUE(out.ended());
}

TEST_F(PrintParserTest, DetailPrintoutOfNoAppointmentStartsNoJob) {
    showDay();
    // Both the id 0 and an id with no appointment give an empty recording, so no job is started.
    for (qint32 id : {0, 4711}) {
        calendar::gSelectedTerminId = id;
        const print::RecordingSurface out = printOnPrinter(output::kPrintAppointment);
        EXPECT_TRUE(out.items().empty()) << id;
    }
}

TEST_F(PrintParserTest, DetailPrintoutOnThePreviewWithoutPersonOrNote) {
    const int id = addTermin("09:00", "09:30", 0, "D1;");
    showDay();
    calendar::gSelectedTerminId = id;
    const print::RecordingSurface out = printOnPreview(output::kPrintAppointment);
    // Person 0 leaves the name line empty; the printout stops after the time because there is no
    // note.
    EXPECT_EQ(out.lines(),
              (QStringList{"Patient", "", "", "Appointment", "Wednesday, 02.06.2027", "09:00"}));
    EXPECT_EQ(out.items().front().fontSize, 7);
}

}  // namespace

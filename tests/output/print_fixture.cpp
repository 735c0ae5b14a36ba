/*
 * Sets up and tears down the print fixture, builds its sample practice and busy day, and runs
 * Print_Parser on either the recording printer or a recording preview.
 */
#include "print_fixture.h"

#include <QDate>

#include "calendar/calendar_state.h"
#include "calendar/time_slot_views.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "output/print_parser.h"
#include "platform/print/output_printer.h"

void PrintFixture::SetUp() {
    DayPlanFixture::SetUp();
    core::InitGlobalTexts();
    core::gTimeFormat = QStringLiteral("hh:nn");
    core::gPrintTextWrapLen = 0;
    core::gPrintFontSize = 12;
    core::gPrinterLeftOffset = 0;
    core::gPrinterTopOffset = -1000;
    // The views are installed so that the window can refill itself while printing.
    calendar::setTimeSlotViews(&views);
    printer = std::make_shared<print::RecordingSurface>(print::RecordingSurface::printer());
    // The factory returns the fixture's shared surface, so anything that gets the output printer
    // draws onto the surface that the tests inspect afterwards.
    print::setOutputPrinterFactory([this] { return printer; });
}

void PrintFixture::TearDown() {
    // Undoes SetUp in reverse order before the day plan fixture is torn down.
    print::resetOutputPrinter();
    calendar::setTimeSlotViews(nullptr);
    DayPlanFixture::TearDown();
}

void PrintFixture::installPractice() {
    model.resource(1, QStringLiteral("Adler"))
        .resource(2, QStringLiteral("Raum 1"), 1)
        .method(7, QStringLiteral("Massage"))
        .method(8, QStringLiteral("Fango"))
        .page(0, dayPlanPage("Day", "D1;D2;", 15, "08:00", "12:00"));
    // The short names are set on the model directly after the methods have been added.
    model.model().gMethods[7].kurz = QStringLiteral("MA");
    model.model().gMethods[8].kurz = QStringLiteral("FA");
    model.model().gTermPerson = QStringLiteral("Patient");
    addPerson(10, QStringLiteral("Muster"), QStringLiteral("Eva"),
              {{QStringLiteral("eMail"), QStringLiteral("eva@example.org")}});
}

// Replaces page 0 with resources 1 to 10 from 07:00 to 20:00. Appointment i goes into slot i/10 on
// resource i%10+1: i = 23 gives 08:30 to 08:45 on D4. The transaction wraps the many inserts.
void PrintFixture::addBusyDay(int count) {
    QString pageResources;
    for (int r = 1; r <= 10; ++r) {
        model.resource(r, QStringLiteral("Res%1").arg(r));
        pageResources += QStringLiteral("D%1;").arg(r);
    }
    model.page(0, dayPlanPage(QStringLiteral("Day"), pageResources, 15, QStringLiteral("07:00"),
                              QStringLiteral("20:00")));
    data->database().beginTrans();
    for (int i = 0; i < count; ++i) {
        addPerson(1000 + i, QStringLiteral("Muster%1").arg(i), QStringLiteral("Eva"));
        const int slot = i / 10;
        const QTime begin = QTime(8, 0).addSecs(slot * 15 * 60);
        const QTime end = begin.addSecs(15 * 60);
        addTermin(begin.toString(QStringLiteral("hh:mm")), end.toString(QStringLiteral("hh:mm")),
                  1000 + i, QStringLiteral("D%1;").arg(i % 10 + 1));
    }
    data->database().commitTrans();
}

print::RecordingSurface PrintFixture::printOnPrinter(int mode, bool gaps, int orientation,
                                                     int copies) {
    // A null surface with kOutputPrinter makes the parser print through the output printer, which
    // returns the fixture's recording surface; a copy of that surface is returned.
    output::Print_Parser(*window, nullptr, output::kOutputPrinter, mode, orientation, copies, gaps,
                         0);
    return *printer;
}

print::RecordingSurface PrintFixture::printOnPreview(int mode, bool gaps) {
    print::RecordingSurface preview = print::RecordingSurface::preview();
    // The preview surface is passed in directly, in orientation 0 with one copy.
    output::Print_Parser(*window, &preview, output::kOutputPreview, mode, 0, 1, gaps, 0);
    return preview;
}

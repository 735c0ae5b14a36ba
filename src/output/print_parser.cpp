/*
 * Routes one output of the calendar view: it picks the surface (a newly opened printer, the given
 * preview, or mail), sets the font, and hands over to the grid picture, table text or appointment
 * details printout by print mode. Afterwards it returns the printer to portrait and one copy, and
 * resets the left offset.
 */
#include "output/print_parser.h"

#include <memory>

#include "calendar/frm_terminliste.h"
#include "core/mail_link.h"
#include "core/pending_events.h"
#include "core/person_helpers.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "output/grid_picture_print.h"
#include "output/print_failure.h"
#include "output/table_text_print.h"
#include "output/termin_details_print.h"
#include "platform/print/output_printer.h"
#include "platform/print/print_surface.h"
#include "platform/ui/scope_guard.h"

namespace output {

namespace {

void SendViewByMail(const calendar::FrmTerminliste& w) {
    QString body;
    // Each line of the view's print lines ends with CR LF, and the mail goes to the current
    // person's address titled by text 186.
    for (const QString& line : w.PrintLines.lines())
        body += line + QStringLiteral("\r\n");
    core::SendMailTo(core::gPerson.eMail, core::LoadText(186), body);
}

}  // namespace

void Print_Parser(calendar::FrmTerminliste& w, print::PrintSurface* preview, int OutputDevice,
                  int PrintMode, int PaperOrientation, int CopyCount, bool PrintGaps,
                  int /*PaperSize*/) {
    // The shared pointer holds the printer open until the function returns.
    std::shared_ptr<print::PrintSurface> printer;
    print::PrintSurface* s = nullptr;
    switch (OutputDevice) {
        case kOutputPrinter:
            core::RunPendingEvents();
            printer = print::openOutputPrinter();
            s = printer.get();
            // The copy count is set before printing and put back to 1 at the end.
            PrintStep([&] { s->setCopies(CopyCount); });
            break;
        case kOutputPreview:
            s = preview;
            break;
        case kOutputMail:
            SendViewByMail(w);
            return;
        default:
            return;  // no surface: nothing is output
    }
    // Returns without output when no preview was passed or no printer could be opened.
    if (!s)
        return;
    s->newFont(QStringLiteral("Arial"));
    ui::WaitCursor hourglass;
    switch (PrintMode) {
        case kPrintGridPicture:
            PrintGridPicture(w, *s, PaperOrientation);
            break;
        case kPrintColumnList:
        case kPrintDetailedList:
            // The list and appointment modes always print in portrait; only the grid picture picks
            // its orientation.
            PrintStep([&] { s->setOrientation(print::kPortrait); });
            PrintTableText(w, *s, PrintGaps, PrintMode);
            break;
        case kPrintAppointment:
            PrintStep([&] { s->setOrientation(print::kPortrait); });
            PrintTerminDetails(*s, core::gSelectedTerminId);
            break;
        default:
            break;
    }
    if (s->isPrinter()) {
        // Returning the printer to portrait and one copy means the next job starts from these
        // defaults, even after a failed printout.
        PrintStep([&] { s->setOrientation(print::kPortrait); });
        PrintStep([&] { s->setCopies(1); });
    }
    // Only scaleLeft is reset here, on the printer and the preview alike.
    s->scaleLeft = 0;
}

}  // namespace output

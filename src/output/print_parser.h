#pragma once

namespace calendar {
class FrmTerminliste;
}
namespace print {
class PrintSurface;
}

// The one entry of every printout of the calendar and appointment windows.
namespace output {

// The targets of a printout.
enum OutputDevice : int {
    kOutputPrinter = 0,  // the output printer
    kOutputPreview = 1,  // the preview picture of the print dialog
    kOutputMail = 10,    // a mail of the view's lines through the default mail program
};

// The print modes.
enum PrintMode : int {
    kPrintGridPicture = 0,
    kPrintColumnList = 1,
    kPrintAppointment = 2,
    kPrintDetailedList = 3,
};

// Produces one output of the calendar window's view: on the output printer (a new job
// with CopyCount copies), on `preview` or as a mail of the view's print lines to the
// loaded person (gPerson), whatever the mode. PrintMode 0 draws the grid picture
// (PaperOrientation 0 automatic, 1 portrait, 2 landscape), 1 and 3 the text listing
// (PrintGaps for the column walk), 2 the selected appointment's details. Any other
// device or mode outputs nothing. PaperSize is not used (the dialog applies the paper
// size to the printer). Failing steps are skipped; a failed end of a printer job is
// reported.
void Print_Parser(calendar::FrmTerminliste& w, print::PrintSurface* preview, int OutputDevice,
                  int PrintMode, int PaperOrientation, int CopyCount, bool PrintGaps,
                  int PaperSize);

}  // namespace output

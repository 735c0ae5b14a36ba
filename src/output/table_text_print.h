#pragma once

namespace calendar {
class FrmTerminliste;
}
namespace print {
class PrintSurface;
}

namespace output {

// The text listing of the calendar window on a surface (the printer or the preview):
// PrintMode 1 the print column (with PrintGaps a walk down the grid column, one line per
// appointment and per free slot; without, the column's appointments read from the
// database), any other mode the detailed list (the view refilled in time order, its
// print lines wrapped, on further pages on the printer, cut at the picture's bottom on
// the preview, then a footer with text 290 and the date and time). The company header
// comes first when it is switched on. The job is ended on the printer; a failed end is
// reported.
void PrintTableText(calendar::FrmTerminliste& w, print::PrintSurface& surface, bool PrintGaps,
                    int PrintMode);

}  // namespace output

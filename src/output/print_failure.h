#pragma once

#include <QString>
#include <functional>

namespace print {
class PrintSurface;
}

// How printouts treat their errors: a failing step is skipped and the next one runs;
// only the end of a job on the printer is reported.
namespace output {

// Runs one step of a printout; a print or database error skips it. True when it ran.
bool PrintStep(const std::function<void()>& step);

// Ends the job on a printer (after letting pending events run); when that fails, an
// information box with the error's text, two line breaks and text 1631, titled text 1630.
// False after a failure. The preview has nothing to end.
bool EndPrintJob(print::PrintSurface& surface);

}  // namespace output

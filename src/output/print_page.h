#pragma once

namespace print {
class PrintSurface;
}

// The start of a text printout's page.
namespace output {

// Preview: no offsets and the preview's font size. Printer: the offsets and the font size
// of the preferences, then an empty line, which opens the page. Then the print position
// at the top (CurrentY 0).
void StartPrintPage(print::PrintSurface& s, double previewFontSize);

// The company header and a blank line, when the header is switched on and there is one.
void PrintCompanyHeader(print::PrintSurface& s);

}  // namespace output

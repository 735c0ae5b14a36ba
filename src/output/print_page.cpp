/*
 * Starts a text printout's page on the printer or the preview and prints the company header when
 * it is switched on.
 */
#include "output/print_page.h"

#include "core/program_preferences.h"
#include "output/print_failure.h"
#include "platform/print/print_surface.h"
#include "refdata/reference_model.h"

namespace output {

void StartPrintPage(print::PrintSurface& s, double previewFontSize) {
    if (s.isPrinter()) {
        s.scaleLeft = core::gPrinterLeftOffset;
        s.scaleTop = core::gPrinterTopOffset;
        s.setFontSize(core::gPrintFontSize);
        // On the printer, an empty line opens the page; if it fails, the step is skipped.
        PrintStep([&] { s.print(QString()); });
    } else {
        s.scaleLeft = 0;
        s.scaleTop = 0;
        s.setFontSize(previewFontSize);
    }
    // Reset after the opening line, so the first text starts at the top on both surfaces.
    s.currentY = 0;
}

void PrintCompanyHeader(print::PrintSurface& s) {
    if (core::gPrintHeaderEnabled && !refdata::gReferenceModel.gCompanyHeader.isEmpty())
        PrintStep(
            [&] { s.print(refdata::gReferenceModel.gCompanyHeader + QStringLiteral("\r\n")); });
}

}  // namespace output

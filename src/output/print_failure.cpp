/*
 * Wraps the steps of a printout so that one failing step is skipped, and reports only a failure at
 * the end of a printer job.
 */
#include "output/print_failure.h"

#include <exception>

#include "core/pending_events.h"
#include "core/texts.h"
#include "platform/print/print_surface.h"
#include "platform/ui/prompts.h"

namespace output {

bool PrintStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool EndPrintJob(print::PrintSurface& surface) {
    if (!surface.isPrinter())
        return true;
    // Pending events run before the job is ended.
    core::RunPendingEvents();
    try {
        surface.endDoc();
        return true;
    } catch (const std::exception& error) {
        ui::MsgBox(
            QString::fromUtf8(error.what()) + QStringLiteral("\r\n\r\n") + core::LoadText(1631),
            ui::vbInformation, core::LoadText(1630));
        return false;
    }
}

}  // namespace output

/*
 * Keeps the run's output printer choice in a function-local static and turns it into a
 * PrinterSurface when a job is opened. Selecting a printer clears the bin and size, and the two
 * setters check a code against the printer's current lists (the print system's bins, Qt's paper
 * sizes) before storing it. openOutputPrinter turns the stored codes back into a page size and an
 * input slot keyword at that moment, unless a factory is installed, which then makes the job
 * instead.
 */
#include "platform/print/output_printer.h"

#include "platform/print/cups_destinations.h"
#include "platform/print/paper_sizes.h"
#include "platform/print/printer_surface.h"

namespace print {

namespace {

// An empty function means openOutputPrinter builds the real printer surface.
std::function<std::shared_ptr<PrintSurface>()>& factory() {
    static std::function<std::shared_ptr<PrintSurface>()> f;
    return f;
}

// Asks the print system for the bins on each call; "" when no bin has the code, which makes
// setOutputPaperBin raise and leaves openOutputPrinter with the printer's choice of bin.
QString inputSlotOf(const QString& printer, int code) {
    for (const PaperBin& bin : cupsPaperBins(printer)) {
        if (bin.code == code)
            return bin.keyword;
    }
    return {};
}

}  // namespace

OutputPrinter& outputPrinter() {
    static OutputPrinter printer;
    return printer;
}

QString outputPrinterName() {
    const QString name = outputPrinter().name;
    // The fallback is resolved on each call, so a change of the default printer shows up when no
    // name was chosen.
    return name.isEmpty() ? defaultPrinterName() : name;
}

bool selectOutputPrinter(const QString& name) {
    if (!isInstalledPrinter(name))
        return false;
    // Bin and size go back to 0 because codes of the previous printer may not exist on this one.
    outputPrinter() = OutputPrinter{name, 0, 0};
    return true;
}

void setOutputPaperBin(int code) {
    // Zero or negative codes change nothing and raise nothing.
    if (code <= 0)
        return;
    if (inputSlotOf(outputPrinterName(), code).isEmpty())
        throw PrintError(QStringLiteral("The printer has no paper bin %1").arg(code));
    outputPrinter().paperBin = code;
}

void setOutputPaperSize(int code) {
    if (code <= 0)
        return;
    if (!paperSizeOfCode(outputPrinterName(), code).isValid())
        throw PrintError(QStringLiteral("The printer has no paper size %1").arg(code));
    outputPrinter().paperSize = code;
}

std::shared_ptr<PrintSurface> openOutputPrinter() {
    // With a factory the stored printer, bin and size are not used at all.
    if (factory())
        return factory()();
    PrinterSetup setup;
    setup.printer = outputPrinterName();
    const OutputPrinter& chosen = outputPrinter();
    // A code that no longer resolves gives an invalid size (or an empty slot below), so the
    // surface keeps the printer's default.
    if (chosen.paperSize > 0)
        setup.paperSize = paperSizeOfCode(setup.printer, chosen.paperSize);
    if (chosen.paperBin > 0)
        setup.inputSlot = inputSlotOf(setup.printer, chosen.paperBin);
    return std::make_shared<PrinterSurface>(setup);
}

void setOutputPrinterFactory(std::function<std::shared_ptr<PrintSurface>()> f) {
    factory() = std::move(f);
}

void resetOutputPrinter() {
    outputPrinter() = OutputPrinter{};
    factory() = nullptr;
}

}  // namespace print

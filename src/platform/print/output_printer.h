#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "platform/print/print_surface.h"

// The program's output printer: the printer, paper bin and paper size that every
// printout on the printer uses. Choices stay in force for the rest of the run.
namespace print {

struct OutputPrinter {
    QString name;       // "" for the print system's default printer
    int paperBin = 0;   // the bin code; 0 the printer's choice
    int paperSize = 0;  // the paper code; 0 the printer's default
};

OutputPrinter& outputPrinter();
// The output printer's name: the chosen one, else the default printer ("" for none).
QString outputPrinterName();

// Makes the printer the output printer, with its own bin and size; false (and no change)
// when no printer of exactly that name is installed.
bool selectOutputPrinter(const QString& name);
// Applies a bin or paper code to the output printer (0 leaves it unchanged). Raises
// PrintError when the printer has no bin or size of that code.
void setOutputPaperBin(int code);
void setOutputPaperSize(int code);

// A new job on the output printer.
std::shared_ptr<PrintSurface> openOutputPrinter();

// Replaces how openOutputPrinter makes its job (tests hand out a recording surface);
// nullptr restores the printer.
void setOutputPrinterFactory(std::function<std::shared_ptr<PrintSurface>()> factory);

// The default printer again, no bin or size chosen, the factory removed (tests).
void resetOutputPrinter();

}  // namespace print

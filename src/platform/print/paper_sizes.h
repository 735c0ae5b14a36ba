#pragma once

#include <QPageSize>
#include <QString>
#include <QStringList>
#include <vector>

// The printers installed for the program (Qt's list) and the paper sizes of a printer
// with their numeric codes.
namespace print {

// The printers that Qt's print support lists, in its order.
QStringList installedPrinterNames();
// The default printer's name; "" when there is none.
QString defaultPrinterName();
// Whether a printer of exactly that name is installed.
bool isInstalledPrinter(const QString& name);

// One paper size of a printer: its numeric code (the paper code of the Windows printing
// interface where the size has one, else 256 + its position in the printer's list, the
// range of driver-defined sizes), the name shown and the size.
struct PaperSize {
    int code = 0;
    QString name;
    QPageSize size;
};

// The paper sizes of an installed printer in the printer's order; none for an unknown one.
std::vector<PaperSize> printerPaperSizes(const QString& printer);

// The size of a paper code among a printer's sizes; an invalid size when it has none.
QPageSize paperSizeOfCode(const QString& printer, int code);

}  // namespace print

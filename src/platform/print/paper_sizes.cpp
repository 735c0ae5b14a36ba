/*
 * Wraps Qt's printer information: the installed printer names, the default one, and a printer's
 * supported page sizes numbered with codes. A code from a position stays with its size only while
 * the printer lists its sizes in the same order.
 */
#include "platform/print/paper_sizes.h"

#include <QPrinterInfo>

namespace print {

QStringList installedPrinterNames() {
    return QPrinterInfo::availablePrinterNames();
}

QString defaultPrinterName() {
    return QPrinterInfo::defaultPrinterName();
}

bool isInstalledPrinter(const QString& name) {
    // An empty name is false without asking Qt.
    return !name.isEmpty() && installedPrinterNames().contains(name);
}

std::vector<PaperSize> printerPaperSizes(const QString& printer) {
    std::vector<PaperSize> sizes;
    if (!isInstalledPrinter(printer))
        return sizes;
    const QList<QPageSize> supported = QPrinterInfo::printerInfo(printer).supportedPageSizes();
    for (int i = 0; i < supported.size(); ++i) {
        const QPageSize& size = supported[i];
        PaperSize entry;
        // A size without a Windows id at position 3 gets 259; when two entries share a code,
        // paperSizeOfCode returns the first.
        entry.code = size.windowsId() > 0 ? size.windowsId() : 256 + i;
        entry.name = size.name();
        entry.size = size;
        sizes.push_back(entry);
    }
    return sizes;
}

QPageSize paperSizeOfCode(const QString& printer, int code) {
    for (const PaperSize& size : printerPaperSizes(printer)) {
        if (size.code == code)
            return size.size;
    }
    // A default QPageSize is invalid, which callers test with isValid.
    return {};
}

}  // namespace print

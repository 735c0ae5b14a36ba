#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The print system's destinations through libcups: the destinations the scheduler knows
// (the network printers it found included), the paper bins (input slots) of one, and
// sending a finished PDF as a job. The scheduler is the one libcups chooses (CUPS_SERVER
// or the client configuration).
namespace print {

// The destinations of the scheduler, as "name" or "name/instance", in its order.
QStringList cupsDestinationNames();
// The scheduler's default destination; "" for none.
QString cupsDefaultDestination();

// One paper bin of a destination: its numeric code (see binCode), the name shown and the
// input slot keyword that a job names.
struct PaperBin {
    int code = 0;
    QString name;
    QString keyword;
};

// The paper bins (media-source values) of a destination in the order the printer gives
// them, named in the printer's own words where its description has them, else in the print
// system's (else by the keyword: "tray-1" shows "Tray 1"); none for an unknown destination
// or a printer without a choice of bins.
std::vector<PaperBin> cupsPaperBins(const QString& destination);

// The numeric code of an input slot keyword: the bin codes of the Windows printing
// interface where one fits (upper/top 1, lower/bottom 2, middle 3, manual 4, envelope 5,
// envelope-manual 6, auto 7, tractor 8, small-format 9, large-format 10, large-capacity
// 11, cassette 14, main 15), else a number from 256 to 32767 (the range of driver-defined
// bins) that the keyword alone gives, so that a stored code stays with its bin.
int binCode(const QString& keyword);

// The media-source keyword of the print system for a paper source of a PPD ("Upper" is
// "top", "Tray1" "tray-1").
QString sourceKeyword(const QString& ppdChoice);

// A job for a destination: the PDF file `path` (its pages already in their orientation)
// with its title, copies and the input slot keyword (empty: the printer's choice). Raises
// PrintError with the scheduler's message when the job is not accepted.
void cupsSubmitPdf(const QString& destination, const QString& path, const QString& title,
                   int copies, const QString& inputSlot);

}  // namespace print

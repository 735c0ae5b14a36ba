/*
 * Draws a job into a PDF file through QPrinter, using the named printer's page layout where Qt
 * knows the printer, and at endDoc sends the file to the print system unless a PDF path was given.
 * The constructor records a failure in failure_ instead of raising; the painter starts at the
 * first drawing step through painter(), which raises the stored failure on every call. After
 * endDoc, ended_ makes painter() refuse further drawing.
 */
#include "platform/print/printer_surface.h"

#include <QDir>
#include <QPageLayout>
#include <QPrinterInfo>

#include "platform/print/cups_destinations.h"

namespace print {

PrinterSurface::PrinterSurface(const PrinterSetup& setup)
    : setup_(setup), printer_(QPrinter::HighResolution) {
    // The print system's default is filled in only for a job; a PDF target keeps its empty printer
    // name.
    if (setup_.printer.isEmpty() && setup_.pdfPath.isEmpty())
        setup_.printer = cupsDefaultDestination();
    // The printer's own page layout (paper and unprintable margins) where Qt knows the
    // printer; the drawing itself always goes into a PDF file.
    QPageLayout layout = printer_.pageLayout();
    // Qt may not list a destination the print system has (such as "name/instance"); then Qt's
    // default layout stays.
    if (!setup_.printer.isEmpty() &&
        QPrinterInfo::availablePrinterNames().contains(setup_.printer)) {
        printer_.setPrinterName(setup_.printer);
        layout = printer_.pageLayout();
    } else if (!setup_.pdfPath.isEmpty()) {
        // 14.15 points is 283 twips at 20 twips per point, the same margin
        // RecordingSurface::printer uses.
        layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                             QMarginsF(14.15, 14.15, 14.15, 14.15), QPageLayout::Point);
    }
    // Only the size changes; the layout's orientation and margins stay.
    if (setup_.paperSize.isValid())
        layout.setPageSize(setup_.paperSize);
    printer_.setOutputFormat(QPrinter::PdfFormat);
    printer_.setResolution(setup_.dpi);
    printer_.setPageLayout(layout);
    printer_.setDocName(setup_.title);
    if (setup_.pdfPath.isEmpty()) {
        // QTemporaryFile replaces the X's with a unique name and deletes the file with spool_, so
        // the file lasts until the surface goes, past cupsSubmitPdf in endDoc; it is closed so
        // QPrinter can write it by name.
        spool_ = std::make_unique<QTemporaryFile>(
            QDir::temp().filePath(QStringLiteral("vesk-print-XXXXXX.pdf")));
        if (spool_->open()) {
            printer_.setOutputFileName(spool_->fileName());
            spool_->close();
        } else {
            failure_ = QStringLiteral("No spool file for the printout: ") + spool_->errorString();
        }
        // A missing destination takes precedence over a spool error, because this message is the
        // one stored last.
        if (setup_.printer.isEmpty())
            failure_ = QStringLiteral("No printer is installed");
    } else {
        printer_.setOutputFileName(setup_.pdfPath);
    }
}

PrinterSurface::~PrinterSurface() {
    if (painter_ && painter_->isActive())
        painter_->end();
}

double PrinterSurface::width() const {
    // Points times 20 are twips; an A4 page of about 595 points is about 11906 twips.
    return printer_.pageLayout().fullRect(QPageLayout::Point).width() * 20;
}

double PrinterSurface::height() const {
    return printer_.pageLayout().fullRect(QPageLayout::Point).height() * 20;
}

double PrinterSurface::scaleWidth() const {
    return printer_.pageLayout().paintRect(QPageLayout::Point).width() * 20;
}

double PrinterSurface::scaleHeight() const {
    return printer_.pageLayout().paintRect(QPageLayout::Point).height() * 20;
}

QPainter& PrinterSurface::painter() {
    if (!failure_.isEmpty())
        throw PrintError(failure_);
    if (ended_)
        throw PrintError(QStringLiteral("The print job has ended"));
    if (!painter_) {
        painter_ = std::make_unique<QPainter>();
        // The failure is stored, so later calls raise at once rather than trying to start the
        // printer again.
        if (!painter_->begin(&printer_)) {
            failure_ = QStringLiteral("The printer could not be started");
            throw PrintError(failure_);
        }
        painter_->setRenderHint(QPainter::TextAntialiasing);
    }
    return *painter_;
}

void PrinterSurface::newPage() {
    // painter() starts the job on a first call, so the first page exists before this moves on, and
    // it raises any stored failure.
    painter();
    if (!printer_.newPage())
        throw PrintError(QStringLiteral("The printer could not begin a new page"));
}

void PrinterSurface::endDoc() {
    // Starting the painter here makes an empty printout still produce a file; ended_ is set before
    // end() so a failed end is not tried again.
    painter();
    ended_ = true;
    if (!painter_->end())
        throw PrintError(QStringLiteral("The printout could not be finished"));
    // A PDF target keeps the file; otherwise a PrintError from the submission reaches the caller.
    if (setup_.pdfPath.isEmpty())
        cupsSubmitPdf(setup_.printer, printer_.outputFileName(), setup_.title, copies_,
                      setup_.inputSlot);
}

void PrinterSurface::setCopies(int count) {
    // 0 becomes 1 and 5000 becomes 999.
    copies_ = qBound(1, count, 999);
}

void PrinterSurface::setOrientation(int code) {
    // Other codes are ignored without an error.
    if (code != kPortrait && code != kLandscape)
        return;
    orientation_ = code;
    // Takes effect for the next page begun (before the first drawing: for the first page).
    printer_.setPageOrientation(code == kLandscape ? QPageLayout::Landscape
                                                   : QPageLayout::Portrait);
}

}  // namespace print

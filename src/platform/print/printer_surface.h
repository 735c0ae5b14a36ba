#pragma once

#include <QPainter>
#include <QPrinter>
#include <QString>
#include <QTemporaryFile>
#include <memory>

#include "platform/print/painter_surface.h"

// The printer as a print surface. The pages are drawn into a PDF file; the end of the
// document either leaves that file (a PDF target) or sends it to the print system's
// destination as one job with the copies and paper bin chosen. The job starts with the
// first drawing (with the copies and orientation set by then); a printer that cannot be
// started makes every drawing step and the end of the document raise PrintError.
namespace print {

struct PrinterSetup {
    QString printer;      // the destination; "" for the print system's default
    QString pdfPath;      // when set: write this PDF file instead of sending a job
    QPageSize paperSize;  // invalid: the printer's default size
    QString inputSlot;    // "": the printer's choice of bin
    int dpi = 600;
    QString title = QStringLiteral("Vesk");
};

class PrinterSurface : public PainterSurface {
  public:
    explicit PrinterSurface(const PrinterSetup& setup);
    ~PrinterSurface() override;

    double width() const override;
    double height() const override;
    double scaleWidth() const override;
    double scaleHeight() const override;

    void newPage() override;
    void endDoc() override;
    int copies() const override { return copies_; }
    void setCopies(int count) override;
    int orientation() const override { return orientation_; }
    void setOrientation(int code) override;
    bool isPrinter() const override { return true; }

  protected:
    QPaintDevice& device() override { return printer_; }
    const QPaintDevice& device() const override { return printer_; }
    QPainter& painter() override;
    bool pages() const override { return true; }

  private:
    PrinterSetup setup_;
    QPrinter printer_;
    std::unique_ptr<QTemporaryFile> spool_;
    std::unique_ptr<QPainter> painter_;
    QString failure_;
    int copies_ = 1;
    int orientation_ = kPortrait;
    bool ended_ = false;
};

}  // namespace print

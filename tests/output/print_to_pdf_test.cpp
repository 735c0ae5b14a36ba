#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetricsF>
#include <QLabel>
#include <QPageSize>
#include <QRadioButton>
#include <QTemporaryDir>

#include "cups_daemon.h"
#include "output/frm_print_options.h"
#include "output/print_parser.h"
#include "pdf_text.h"
#include "platform/print/output_printer.h"
#include "platform/print/printer_surface.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/grid_model.h"
#include "print_fixture.h"

namespace {

// A day with a few appointments, printed as the detailed list on a real printer (the
// test's own CUPS scheduler) and into the print dialog's preview.
class PrintToPdfTest : public PrintFixture {
  protected:
    void SetUp() override {
        PrintFixture::SetUp();
        installPractice();
        addPerson(11, QStringLiteral("Lindqvist"), QStringLiteral("Tom"));
        addTermin("08:15", "08:45", 10, "D1;");
        addTermin("10:30", "11:00", 11, "D2;");
        showDay();
    }
};

TEST_F(PrintToPdfTest, TheDetailedListReachesTheCupsPrinterAsPdf) {
    CupsDaemon cups;
    const QString failure = cups.start();
    if (!failure.isEmpty())
        GTEST_SKIP() << "CUPS test skipped: " << failure.toStdString();
    print::setOutputPrinterFactory(nullptr);
    ASSERT_TRUE(print::selectOutputPrinter(QString::fromLatin1(CupsDaemon::kPrinter)));
    output::Print_Parser(*window, nullptr, output::kOutputPrinter, output::kPrintDetailedList, 0, 1,
                         false, 0);
    const QString file = cups.waitForOutput();
    ASSERT_FALSE(file.isEmpty()) << "the printer wrote no file";
    const QString text = PdfText(file);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char* expected :
         {"Muster, Eva", "Lindqvist, Tom", "08:15 - 08:45", "10:30 - 11:00", "(Printed "})
        EXPECT_TRUE(text.contains(QString::fromLatin1(expected))) << expected << "\n"
                                                                  << text.toStdString();
}

// The printer has many more dots to the inch than the screen: the picture of the grid,
// scaled onto it, keeps its texts in proportion to the rows as the screen and the preview
// show them.
TEST_F(PrintToPdfTest, TheGridPictureOnThePrinterShowsTextsAsThePreview) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    print::setOutputPrinterFactory([&pdf] {
        print::PrinterSetup setup;
        setup.pdfPath = pdf;
        return std::make_shared<print::PrinterSurface>(setup);
    });
    output::Print_Parser(*window, nullptr, output::kOutputPrinter, output::kPrintGridPicture, 0, 1,
                         false, 0);
    const QList<PdfWord> words = PdfWords(pdf);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const auto box = [&words](const char* text) {
        for (const PdfWord& word : words) {
            if (word.text == QLatin1String(text))
                return word.box;
        }
        ADD_FAILURE() << text << " not printed";
        return QRectF();
    };
    const QRectF first = box("08:00");
    const QRectF next = box("08:15");
    ASSERT_GT(next.top(), first.top());
    const double printed = first.height() / (next.top() - first.top());

    const int row = rowOf(QStringLiteral("08:00"));
    const double shown =
        QFontMetricsF(grid().effectiveFont(row, 0)).height() / grid().rowHeightPx(row);
    EXPECT_NEAR(printed / shown, 1.0, 0.1)
        << "text " << first.height() << " pt in rows of " << next.top() - first.top() << " pt";
}

// A day from 07:00 to 20:00 is higher than the page: the picture is made smaller, and its
// last row ends above the printer's unprintable bottom margin (the PDF printer's page is
// A4 with 14.15 points unprintable at each edge), not half cut by it.
TEST_F(PrintToPdfTest, TheGridPictureEndsAboveTheUnprintableMargin) {
    model.page(0, dayPlanPage("Day", "D1;D2;", 15, "07:00", "20:00"));
    showDay();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    print::setOutputPrinterFactory([&pdf] {
        print::PrinterSetup setup;
        setup.pdfPath = pdf;
        return std::make_shared<print::PrinterSurface>(setup);
    });
    output::Print_Parser(*window, nullptr, output::kOutputPrinter, output::kPrintGridPicture,
                         1 /* portrait */, 1, false, 0);
    const QList<PdfWord> words = PdfWords(pdf);
    if (words.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QRectF before, last;
    for (const PdfWord& word : words) {
        if (word.text == QLatin1String("19:45"))
            before = word.box;
        if (word.text == QLatin1String("20:00"))  // the last row
            last = word.box;
    }
    ASSERT_FALSE(last.isNull()) << "the last row was not printed";
    ASSERT_FALSE(before.isNull());
    const double rowHeight = last.top() - before.top();
    const double printableBottom = QPageSize(QPageSize::A4).size(QPageSize::Point).height() - 14.15;
    EXPECT_LE(last.top() + rowHeight, printableBottom)
        << "the last row runs from " << last.top() << " to " << last.top() + rowHeight << " pt";
}

TEST_F(PrintToPdfTest, ThePreviewOfTheDialogShowsTheListAndIsKeptAsAPicture) {
    output::FrmPrintOptions& dialog = output::frmPrintOptions();
    dialog.setCalendarWindow(window.get());
    dialog.InitPrinterOptions(0);
    dialog.optPrintMode[3]->setChecked(true);
    const QImage preview = dialog.Picture1->pixmap().toImage();
    ASSERT_FALSE(preview.isNull());
    // Some ink on the white picture.
    int dark = 0;
    for (int y = 0; y < preview.height(); ++y) {
        for (int x = 0; x < preview.width(); ++x)
            dark += qGray(preview.pixel(x, y)) < 128;
    }
    EXPECT_GT(dark, 50);
    QDir().mkpath(QStringLiteral(VESK_TEST_ARTIFACTS));
    dialog.grab().save(QStringLiteral(VESK_TEST_ARTIFACTS "/print_dialog_preview.png"));
    output::resetPrintOptions();
    ui::resetFormRegistry();
}

}  // namespace

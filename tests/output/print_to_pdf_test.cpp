#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QRadioButton>

#include "cups_daemon.h"
#include "output/frm_print_options.h"
#include "output/print_parser.h"
#include "pdf_text.h"
#include "platform/print/output_printer.h"
#include "platform/ui/form_registry.h"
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

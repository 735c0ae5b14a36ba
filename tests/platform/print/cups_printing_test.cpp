/*
 * Checks how paper-bin and paper-source names turn into bin codes and keywords, and then, against
 * the scheduler that CupsDaemon starts, that its printer's bins and sizes are listed and that a
 * job sent through the output printer comes out as a PDF holding its text. The fixture starts the
 * scheduler in SetUp and skips the test, giving the reason, when that fails. TearDown resets the
 * output printer. The job test selects the printer and sets bin and size before openOutputPrinter,
 * and it needs pdftotext to read the result.
 */
#include <gtest/gtest.h>

#include "cups_daemon.h"
#include "pdf_text.h"
#include "platform/print/cups_destinations.h"
#include "platform/print/output_printer.h"
#include "platform/print/paper_sizes.h"

namespace {

TEST(BinCodeTest, KnownInputSlotsGetTheirBinCodesOthersTheDriverRange) {
    // Standard slot names have fixed codes, and a printer's own name for a slot gets the same code
    // as the standard keyword: "top" and "Upper" are both 1.
    EXPECT_EQ(print::binCode(QStringLiteral("top")), 1);
    EXPECT_EQ(print::binCode(QStringLiteral("Upper")), 1);
    EXPECT_EQ(print::binCode(QStringLiteral("bottom")), 2);
    EXPECT_EQ(print::binCode(QStringLiteral("manual")), 4);
    EXPECT_EQ(print::binCode(QStringLiteral("auto")), 7);
    // A driver's own bin keeps its code wherever the driver lists it.
    const int tray7 = print::binCode(QStringLiteral("tray-7"));
    EXPECT_GE(tray7, 256);
    EXPECT_LE(tray7, 32767);
    EXPECT_NE(print::binCode(QStringLiteral("tray-8")), tray7);
    EXPECT_EQ(print::binCode(QStringLiteral("tray-7")), tray7);
}

// Each pair is a paper-source choice as a printer description names it, followed by the keyword it
// must become. Upper and Lower become the standard top and bottom, Cassette becomes main, and
// other names are lower-cased with a hyphen where a digit, a capital inside the word or an
// underscore begins a new part.
TEST(BinCodeTest, PaperSourcesOfADescriptionGetThePrintSystemsKeywords) {
    const std::pair<const char*, const char*> cases[] = {
        {"Upper", "top"},    {"Lower", "bottom"},       {"Cassette", "main"},
        {"Tray1", "tray-1"}, {"RearSlot", "rear-slot"}, {"Tray_2", "tray-2"},
    };
    for (const auto& [choice, keyword] : cases)
        EXPECT_EQ(print::sourceKeyword(QString::fromLatin1(choice)), keyword) << choice;
}

// Against a scheduler of the test's own (skipped when none can start).
class CupsPrintingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const QString failure = cups.start();
        if (!failure.isEmpty())
            GTEST_SKIP() << "CUPS test skipped: " << failure.toStdString();
    }
    // Resetting here keeps a printer selected by one test from being the output printer of the
    // next.
    void TearDown() override { print::resetOutputPrinter(); }
    CupsDaemon cups;
};

TEST_F(CupsPrintingTest, ListsTheDestinationWithItsBinsAndSizes) {
    EXPECT_TRUE(print::cupsDestinationNames().contains(QString::fromLatin1(CupsDaemon::kPrinter)));
    EXPECT_TRUE(print::installedPrinterNames().contains(QString::fromLatin1(CupsDaemon::kPrinter)));
    const std::vector<print::PaperBin> bins =
        print::cupsPaperBins(QString::fromLatin1(CupsDaemon::kPrinter));
    std::vector<int> codes;
    for (const print::PaperBin& bin : bins)
        codes.push_back(bin.code);
    // The bins come in the printer's order Upper, Lower, Manual, and each carries the code of its
    // standard keyword.
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 4}));
    ASSERT_EQ(bins.size(), 3U);
    EXPECT_EQ(bins[1].keyword, "bottom");
    // The printer's own names, not the print system's standard ones.
    EXPECT_EQ(bins[0].name, "Upper Tray");
    EXPECT_EQ(bins[1].name, "Lower Tray");
    EXPECT_EQ(bins[2].name, "Manual Feed");
    std::vector<int> sizes;
    for (const print::PaperSize& size :
         print::printerPaperSizes(QString::fromLatin1(CupsDaemon::kPrinter)))
        sizes.push_back(size.code);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 9), sizes.end());  // A4
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 1), sizes.end());  // Letter
    // An unknown printer gives an empty list, not an error.
    EXPECT_TRUE(print::cupsPaperBins(QStringLiteral("no such printer")).empty());
}

TEST_F(CupsPrintingTest, AJobOnTheOutputPrinterArrivesAsPdf) {
    ASSERT_TRUE(print::selectOutputPrinter(QString::fromLatin1(CupsDaemon::kPrinter)));
    print::setOutputPaperBin(2);
    print::setOutputPaperSize(9);
    // An unknown bin code throws and leaves the bin set before, 2, in place, as the next line
    // checks.
    EXPECT_THROW(print::setOutputPaperBin(77), print::PrintError);
    EXPECT_EQ(print::outputPrinter().paperBin, 2);
    auto job = print::openOutputPrinter();
    job->setFontSize(12);
    job->print(QStringLiteral("09:00\tMuster, Eva"));
    job->print(QStringLiteral("10:30\tBerg, Tom"));
    job->endDoc();
    // Blocks for up to 20 seconds for the printer's file. An empty result means no job came out.
    const QString file = cups.waitForOutput();
    ASSERT_FALSE(file.isEmpty()) << "the printer wrote no file";
    const QString text = PdfText(file);
    // A null string means pdftotext could not run. The test then skips instead of failing on the
    // missing tool.
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Muster, Eva"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10:30"))) << text.toStdString();
}

}  // namespace

/*
 * Exercises the print surfaces. RecordingSurface, in its preview and printer forms, shows how
 * text, tabs, line breaks and scale offsets move the print position and when a printer starts a
 * new page. PictureSurface draws into a preview image, and PrinterSurface writes a PDF or fails at
 * endDoc when the print system does not take the job. All positions are in twips. PDF contents are
 * checked with pdftotext, and those tests skip when it is absent.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "pdf_text.h"
#include "platform/print/picture_surface.h"
#include "platform/print/printer_surface.h"
#include "platform/print/recording_surface.h"

namespace {

using print::RecordingSurface;

TEST(PrintSurfaceTest, LinesTabsAndOffsetsMoveThePrintPosition) {
    RecordingSurface s = RecordingSurface::preview();
    s.setFontSize(10);  // lines of 240 twips, characters of 100
    // Negative scale origins shift every item by 100 twips right and 50 down, so logical 0,0 is
    // drawn at 100,50.
    s.scaleLeft = -100;
    s.scaleTop = -50;
    // Passing false keeps the position on the same line after the text, at 200 for two characters.
    s.print(QStringLiteral("ab"), false);
    EXPECT_EQ(s.currentX, 200);
    EXPECT_EQ(s.currentY, 0);
    s.print(QStringLiteral("\tc\r\nd"));
    EXPECT_EQ(s.currentX, 0);
    EXPECT_EQ(s.currentY, 480);
    const auto& items = s.items();
    ASSERT_EQ(items.size(), 3U);
    EXPECT_EQ(items[0].rect.topLeft(), QPointF(100, 50));   // moved by the offsets
    EXPECT_EQ(items[1].rect.topLeft(), QPointF(820, 50));   // the first tab stop
    EXPECT_EQ(items[2].rect.topLeft(), QPointF(100, 290));  // the next line
    // Two lines of 240 twips each.
    EXPECT_EQ(s.textHeight(QStringLiteral("a\r\nb")), 480);
}

TEST(PrintSurfaceTest, APrinterStartsANewPageForALineBelowTheBottom) {
    RecordingSurface s = RecordingSurface::printer();
    s.setFontSize(10);
    // As many lines as fit on the page, plus one more that must go to a second page.
    const int perPage = static_cast<int>(s.scaleHeight() / 240);
    for (int i = 0; i < perPage + 1; ++i)
        s.print(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(s.pageCount(), 2);
    EXPECT_EQ(s.texts(1), QStringList{QStringLiteral("line %1").arg(perPage)});
    // The line on the new page starts at that page's top.
    EXPECT_EQ(s.items().back().rect.top(), 0);
}

TEST(PrintSurfaceTest, ThePreviewHasNoPrinterMembers) {
    RecordingSurface s = RecordingSurface::preview();
    // Printer-only members throw on a preview instead of doing nothing.
    EXPECT_THROW(s.newPage(), print::PrintError);
    EXPECT_THROW(s.endDoc(), print::PrintError);
    EXPECT_THROW(s.setCopies(2), print::PrintError);
    EXPECT_THROW(s.setOrientation(print::kLandscape), print::PrintError);
    print::PictureSurface picture;
    EXPECT_THROW(picture.endDoc(), print::PrintError);
    EXPECT_EQ(picture.width(), 4215);
}

TEST(PrintSurfaceTest, ThePreviewPictureShowsWhatIsPrinted) {
    print::PictureSurface picture;
    const QImage blank = picture.image();
    picture.setFontSize(12);
    picture.print(QStringLiteral("Muster, Eva"));
    picture.currentY = 1000;
    // The box is drawn from the print position, x 0 after the line end and y 1000, and spans 300
    // by 300 twips.
    picture.drawBox(300, 300, 0x0000FF);  // red
    const QImage drawn = picture.image();
    EXPECT_NE(drawn, blank);
    const int k = 96;  // dots per inch of the picture
    // At 1440 twips an inch and 96 pixels an inch, the point 150,1150 in twips is pixel 10,76, the
    // middle of the box.
    EXPECT_EQ(drawn.pixelColor(150 * k / 1440, 1150 * k / 1440), QColor(Qt::red));
    picture.clear();
    // clear brings the picture back to exactly its blank image.
    EXPECT_EQ(picture.image(), blank);
}

TEST(PrintSurfaceTest, APdfPrinterWritesTheTextOnItsPages) {
    QTemporaryDir dir;
    print::PrinterSetup setup;
    setup.pdfPath = dir.filePath(QStringLiteral("out.pdf"));
    print::PrinterSurface s(setup);
    // A4 is 595 points wide, and at 20 twips a point that is about 11900 twips.
    EXPECT_NEAR(s.width(), 11906, 10);  // A4 (595 points)
    s.setFontSize(12);
    s.print(QStringLiteral("09:00\tMuster, Eva"));
    s.newPage();
    s.print(QStringLiteral("10:30\tBerg, Tom"));
    s.endDoc();
    const QString text = PdfText(setup.pdfPath);
    if (text.isNull())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_TRUE(text.contains(QStringLiteral("Muster, Eva"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("10:30"))) << text.toStdString();
    // pdftotext ends each page with a form feed, so two pages give two.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);  // two pages
}

TEST(PrintSurfaceTest, AJobThePrintSystemDoesNotTakeFailsAtItsEnd) {
    print::PrinterSetup setup;
    setup.printer = QStringLiteral("no such printer");
    print::PrinterSurface s(setup);
    s.print(QStringLiteral("text"));
    // The refusal only shows at endDoc: building the surface and printing on it do not throw.
    EXPECT_THROW(s.endDoc(), print::PrintError);
}

}  // namespace

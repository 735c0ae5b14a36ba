/*
 * Tests WorkbookWriter, which builds .xlsx workbooks from a blank sheet or a template and saves
 * them as OOXML packages. The helpers reopen a saved file, parse one of its parts with pugixml and
 * follow a cell's style index into styles.xml, so each test can check the written XML as well as
 * reading cells back through fromTemplate. Covered are how typed text becomes a number, a time or
 * text, the stripping of characters XML cannot hold, placing arrays of Variants, column widths and
 * their limits, fills, borders, alignment and page set-up, keeping a template's content, errors on
 * unreadable files, and file names made fit for the file system.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <pugixml.hpp>

#include "platform/office/ooxml_package.h"
#include "platform/office/workbook_writer.h"
#include "platform/office/xml_text.h"
#include "platform/vb/locale_guard.h"
#include "support/office_conversion.h"

using office::WorkbookWriter;

namespace {

// A part of a saved workbook, parsed.
pugi::xml_document partOf(const QString& file, const std::string& part) {
    // A parse failure is reported as a test failure and the empty document is still returned.
    const QByteArray xml = office::OoxmlPackage::read(file).part(part);
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_buffer(xml.constData(), static_cast<size_t>(xml.size())));
    return doc;
}

// The cell format of a cell of the saved sheet.
pugi::xml_node cellFormat(const QString& file, const char* ref) {
    // The document is static so the returned xf node still points into live XML after the function
    // returns; each call replaces it, so a node from an earlier call must be used before the next
    // call.
    static pugi::xml_document styles;
    styles = partOf(file, "xl/styles.xml");
    const pugi::xml_document sheet = partOf(file, "xl/worksheets/sheet1.xml");
    const std::string xpath = std::string("//c[@r='") + ref + "']";
    // The cell's s attribute indexes cellXfs; a cell without one, or one not found, gives 0, the
    // first format.
    const int s = sheet.select_node(xpath.c_str()).node().attribute("s").as_int();
    int i = 0;
    // The xf entries are counted in document order until the index is reached.
    for (pugi::xml_node xf : styles.first_child().child("cellXfs").children("xf")) {
        if (i++ == s) {
            return xf;
        }
    }
    // An index past the last xf gives a null node, whose attributes all read as empty or 0.
    return {};
}

class WorkbookWriterTest : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

}  // namespace

// Characters XML can hold, including tab, newline, CR and surrogate pairs, pass through unchanged;
// other control characters, U+FFFE, U+FFFF and a lone surrogate are removed.
TEST(XmlSafeText, DropsWhatXmlCannotHold) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("a & <b> \"c\""), QStringLiteral("a & <b> \"c\"")},
        {QStringLiteral("tab\tline\nret\r"), QStringLiteral("tab\tline\nret\r")},
        {QString::fromUtf16(u"bell\u0007 vt\u000B nul") + QChar(0) + QStringLiteral("x"),
         QStringLiteral("bell vt nulx")},
        {QChar(0xFFFE) + QStringLiteral("ok") + QChar(0xFFFF), QStringLiteral("ok")},
        {QString::fromUtf16(u"emoji \U0001F600"), QString::fromUtf16(u"emoji \U0001F600")},
        {QString(QChar(0xD800)) + QStringLiteral("lone"), QStringLiteral("lone")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(office::xmlSafeText(c.in), c.out) << c.in.toStdString();
    }
}

TEST_F(WorkbookWriterTest, TypedEntriesBecomeValuesOrTextsAndSurviveSaving) {
    // Set to US English so that times and numbers in the typed texts are read in that locale.
    RegionalTest us(QLocale::English, QLocale::UnitedStates);
    WorkbookWriter book = WorkbookWriter::blank();
    // Typed texts: 12 is stored as a number, and 08:30 as the day fraction 8.5/24, about 0.354.
    book.setCellValue(1, 1, QStringLiteral("12"));
    book.setCellValue(1, 2, QStringLiteral("08:30"));
    // A leading apostrophe makes the rest plain text with a quote prefix, so the formula-looking
    // text is kept as text and no formula is written.
    book.setCellValue(1, 3, QStringLiteral("'=SUM(A1:A2)"));
    book.setCellValue(1, 4, QStringLiteral("Smith & <Sons> \"Ltd\"\u0001"));
    book.setCellValue(1, 5, QStringLiteral("Mo 12:00 room"));
    // Cells under the "@" format keep typed text as it is: 0012 does not lose its leading zeros.
    book.setRangeNumberFormat(2, 5, QStringLiteral("@"));
    book.setCellValue(2, 1, QStringLiteral("0012"));
    book.setCellValue(2, 2, QStringLiteral("'=text anyway"));
    // The same 08:30 outside that format is stored as a time and gets a time number format.
    book.setCellValue(3, 2, QStringLiteral("08:30"));
    const QString file = path(QStringLiteral("typed.xlsx"));
    book.save(file);

    const WorkbookWriter back = WorkbookWriter::fromTemplate(file);
    EXPECT_EQ(back.cellText(1, 1), QStringLiteral("12"));
    EXPECT_NEAR(back.cellText(1, 2).toDouble(), 8.5 / 24, 1e-12);
    EXPECT_EQ(back.cellText(1, 3), QStringLiteral("=SUM(A1:A2)"));
    EXPECT_EQ(back.cellText(1, 4), QStringLiteral("Smith & <Sons> \"Ltd\""));
    EXPECT_EQ(back.cellText(1, 5), QStringLiteral("Mo 12:00 room"));
    EXPECT_EQ(back.cellText(2, 1), QStringLiteral("0012"));
    EXPECT_EQ(back.cellText(2, 2), QStringLiteral("=text anyway"));
    EXPECT_STREQ(cellFormat(file, "C1").attribute("quotePrefix").as_string(), "1");
    EXPECT_EQ(cellFormat(file, "B3").attribute("numFmtId").as_int(), 20);
    EXPECT_EQ(cellFormat(file, "A2").attribute("numFmtId").as_int(), 49);
    // No formula is ever written.
    EXPECT_FALSE(partOf(file, "xl/worksheets/sheet1.xml").select_node("//f"));

    // The rest needs LibreOffice to open the file; without it the test stops here, counted as
    // skipped.
    if (sofficeProgram().isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed: the file was not opened by it";
    }
    const QString csv = convertWithOffice(file, QStringLiteral("csv"));
    // In the CSV export the text's double quotes appear doubled inside the quoted field, and 0012
    // keeps its zeros.
    EXPECT_TRUE(csv.startsWith(QStringLiteral("12,")) &&
                csv.contains(QStringLiteral("=SUM(A1:A2)")) &&
                csv.contains(QStringLiteral("\"Smith & <Sons> \"\"Ltd\"\"\"")) &&
                csv.contains(QStringLiteral("\n0012,")))
        << csv.toStdString();
}

TEST_F(WorkbookWriterTest, ArraysLandInTheirCellsAndColumnsAreAddressedByLetter) {
    WorkbookWriter book = WorkbookWriter::blank();
    // The array is written from row 5 onward: a Null leaves its cell empty, and no cell outside
    // the two-by-three block gets a value.
    book.setRangeValues(5, {{vb::Variant("a"), vb::Variant(1), vb::Variant(true)},
                            {vb::Variant::null(), vb::Variant(2.5), vb::Variant("c")}});
    book.setRowValues(1, {vb::Variant("Name"), vb::Variant("Born")});
    book.setCellVariant(2, 2, vb::Variant::fromDate(45292.0));  // 2024-01-01
    book.setRowsBold(1, 1);
    book.setColumnWidth(1, 30);
    // Column 26 is the last accepted; 27 and 0 throw, as does row 0 for a cell.
    book.setColumnWidth(26, 8.5);
    EXPECT_THROW(book.setColumnWidth(27, 10), office::SheetError);
    EXPECT_THROW(book.setColumnWidth(0, 10), office::SheetError);
    EXPECT_THROW(book.setCellValue(0, 1, QStringLiteral("x")), office::SheetError);
    book.setColumnNumberFormat(3, QStringLiteral("0.00"));
    // Row 9 is the last one written, which lastRow reports.
    book.setCellValue(9, 3, QStringLiteral("3"));
    const QString file = path(QStringLiteral("arrays.xlsx"));
    book.save(file);

    const WorkbookWriter back = WorkbookWriter::fromTemplate(file);
    EXPECT_EQ(back.cellText(5, 1), QStringLiteral("a"));
    EXPECT_EQ(back.cellText(5, 2), QStringLiteral("1"));
    EXPECT_EQ(back.cellText(6, 1), QString());
    EXPECT_EQ(back.cellText(6, 3), QStringLiteral("c"));
    EXPECT_EQ(back.cellText(7, 1), QString());
    EXPECT_EQ(back.cellText(5, 4), QString());
    EXPECT_EQ(back.lastRow(), 9);
    EXPECT_EQ(cellFormat(file, "B2").attribute("numFmtId").as_int(), 14);
    EXPECT_EQ(cellFormat(file, "C9").attribute("numFmtId").as_int(), 2);
    const pugi::xml_document sheet = partOf(file, "xl/worksheets/sheet1.xml");
    EXPECT_EQ(sheet.select_node("//col[@min='26']").node().attribute("width").as_double(), 8.5);
    EXPECT_EQ(sheet.select_node("//col[@min='1']").node().attribute("width").as_double(), 30);
    // Bold: the font of the first row's cells.
    const pugi::xml_document styles = partOf(file, "xl/styles.xml");
    const int font = cellFormat(file, "A1").attribute("fontId").as_int();
    int i = 0;
    bool bold = false;
    // The loop is bold only if the font at A1's fontId index has a b child.
    for (pugi::xml_node f : styles.first_child().child("fonts").children("font")) {
        bold = bold || (i++ == font && f.child("b"));
    }
    EXPECT_TRUE(bold);
}

TEST_F(WorkbookWriterTest, ColoursBordersAlignmentAndPageSetUp) {
    WorkbookWriter book = WorkbookWriter::blank();
    book.setCellValue(1, 1, QStringLiteral("Title"));
    // Colours are given with red in the lowest byte: 0x80FF00 is blue 0x80, green 0xFF and red
    // 0x00, so the saved ARGB reads FF00FF80.
    book.setCellColor(2, 1, 0x0000FF);  // red, red in the low byte
    book.setCellColor(2, 2, 0x80FF00);  // green 255, blue 128
    book.setRangeBorders(2, 3, 2, office::xlContinuous);
    book.setRangeAlignment(2, 3, 2);
    // Called with zero rows, it writes nothing: no pageSetup and no defined names in the file
    // saved next.
    book.pageSetupFitPage(0, 1, 2, true);  // nothing for no rows
    const QString untouched = path(QStringLiteral("untouched.xlsx"));
    book.save(untouched);
    EXPECT_FALSE(partOf(untouched, "xl/worksheets/sheet1.xml").select_node("//pageSetup"));
    EXPECT_FALSE(partOf(untouched, "xl/workbook.xml").select_node("//definedName"));

    book.pageSetupFitPage(3, 1, 2, true);
    book.pageSetupTable(3, 1, 2, false, false, true, 1, true);
    book.setTitle(QStringLiteral("Day plan & more"));
    const QString file = path(QStringLiteral("styled.xlsx"));
    book.save(file);

    const pugi::xml_document styles = partOf(file, "xl/styles.xml");
    const auto fillOf = [&](const char* ref) {
        const int id = cellFormat(file, ref).attribute("fillId").as_int();
        int i = 0;
        for (pugi::xml_node f : styles.first_child().child("fills").children("fill")) {
            if (i++ == id) {
                return std::string(
                    f.child("patternFill").child("fgColor").attribute("rgb").as_string());
            }
        }
        return std::string();
    };
    EXPECT_EQ(fillOf("A2"), "FFFF0000");
    EXPECT_EQ(fillOf("B2"), "FF00FF80");
    // A3 was not coloured, so its fill has no rgb and reads as empty.
    EXPECT_EQ(fillOf("A3"), "");
    const pugi::xml_node a3 = cellFormat(file, "A3");
    EXPECT_STREQ(a3.child("alignment").attribute("vertical").as_string(), "top");
    EXPECT_STREQ(a3.child("alignment").attribute("wrapText").as_string(), "1");
    // A3 lies in the bordered and aligned range, unlike A1, which keeps border 0.
    EXPECT_NE(a3.attribute("borderId").as_int(), 0);
    EXPECT_EQ(cellFormat(file, "A1").attribute("borderId").as_int(), 0);

    const pugi::xml_document sheet = partOf(file, "xl/worksheets/sheet1.xml");
    const pugi::xml_node setup = sheet.select_node("//pageSetup").node();
    EXPECT_STREQ(setup.attribute("orientation").as_string(), "landscape");
    EXPECT_STREQ(setup.attribute("paperSize").as_string(), "8");
    EXPECT_STREQ(
        sheet.select_node("//sheetPr/pageSetUpPr").node().attribute("fitToPage").as_string(), "1");
    // Margins are stored in inches, so 28 points read as 28/72.
    EXPECT_NEAR(sheet.select_node("//pageMargins").node().attribute("left").as_double(), 28.0 / 72,
                1e-9);
    EXPECT_STREQ(sheet.select_node("//printOptions").node().attribute("gridLines").as_string(),
                 "1");
    const pugi::xml_document workbook = partOf(file, "xl/workbook.xml");
    EXPECT_STREQ(
        workbook.select_node("//definedName[@name='_xlnm.Print_Area']").node().text().get(),
        "'Sheet1'!$A$1:$B$3");
    EXPECT_STREQ(
        workbook.select_node("//definedName[@name='_xlnm.Print_Titles']").node().text().get(),
        "'Sheet1'!$1:$1");
    // The ampersand was escaped in the XML, and the parser turns it back into the title's own
    // text.
    EXPECT_STREQ(partOf(file, "docProps/core.xml").select_node("//dc:title").node().text().get(),
                 "Day plan & more");
}

// The template's bold heading and its text stay in the output, and the template file itself keeps
// its hash.
TEST_F(WorkbookWriterTest, TemplateKeepsItsContentAndIsNeverWritten) {
    const QString templ = QStringLiteral(VESK_TEMPLATES_DIR "/export01.xlsx");
    const QByteArray before = fileHash(templ);
    WorkbookWriter book = WorkbookWriter::fromTemplate(templ);
    EXPECT_EQ(book.cellText(1, 1), QStringLiteral("Appointment list"));
    book.setCellValue(6, 1, QStringLiteral("Ann Smith\nMain Street 1"));
    book.setCellValue(10, 1, QStringLiteral("Date"));
    const QString file = path(QStringLiteral("filled.xlsx"));
    book.save(file);
    EXPECT_EQ(fileHash(templ), before);

    const WorkbookWriter back = WorkbookWriter::fromTemplate(file);
    EXPECT_EQ(back.cellText(1, 1), QStringLiteral("Appointment list"));
    EXPECT_EQ(back.cellText(6, 1), QStringLiteral("Ann Smith\nMain Street 1"));
    EXPECT_EQ(back.cellText(10, 1), QStringLiteral("Date"));
    // The template's bold heading keeps its format.
    EXPECT_NE(cellFormat(file, "A1").attribute("fontId").as_int(), 0);
}

// A file that is not a zip, a missing file and a save into a folder that does not exist each throw
// PackageError.
TEST_F(WorkbookWriterTest, UnreadableFilesAreReported) {
    QFile junk(path(QStringLiteral("junk.xlsx")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    junk.close();
    EXPECT_THROW(WorkbookWriter::fromTemplate(junk.fileName()), office::PackageError);
    EXPECT_THROW(WorkbookWriter::fromTemplate(path(QStringLiteral("missing.xlsx"))),
                 office::PackageError);
    EXPECT_THROW(WorkbookWriter::blank().save(path(QStringLiteral("no/such/folder/x.xlsx"))),
                 office::PackageError);
}

TEST_F(WorkbookWriterTest, NumberedFileNamesHoldNoUnfitCharacters) {
    const QString name = QStringLiteral("Day plan: 1/2");
    // The colon and the slash become underscores; number 1 adds nothing, number 2 appends " (2)",
    // and a blank name falls back to Export.
    EXPECT_EQ(office::numberedFileName(dir.path(), name, QStringLiteral(".xlsx"), 1),
              dir.filePath(QStringLiteral("Day plan_ 1_2.xlsx")));
    EXPECT_EQ(office::numberedFileName(dir.path(), name, QStringLiteral(".xlsx"), 2),
              dir.filePath(QStringLiteral("Day plan_ 1_2 (2).xlsx")));
    EXPECT_EQ(office::numberedFileName(dir.path(), QStringLiteral(" "), QStringLiteral(".docx"), 1),
              dir.filePath(QStringLiteral("Export.docx")));
}

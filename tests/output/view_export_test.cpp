/*
 * Tests ExportViewToExcel, which asks for confirmation and then writes a schedule view's grid into
 * a workbook that the fixture records in `opened` instead of showing it. The checks read the
 * workbook back: cell texts, dates and times stored as values, hidden columns left out, leading
 * zeros and formulas kept as text, colours in styles.xml and the print area in workbook.xml.
 * Person lists (table mode 1) fill a template from row 10, and without the template they fall back
 * to the plain layout. A damaged template is reported. Where LibreOffice is installed, the file is
 * also converted to CSV to see what a spreadsheet program shows.
 */
#include "output/view_export.h"

#include <QRegularExpression>
#include <QStatusBar>

#include "calendar/frm_terminliste.h"
#include "export_fixture.h"
#include "platform/office/ooxml_package.h"
#include "platform/office/workbook_writer.h"
#include "platform/ui/grid_model.h"
#include "support/office_conversion.h"

namespace {

// The prompt is matched by this text; answering vbCancel ends the export before any workbook is
// written.
const char* const kQuestion = "Do you want to export this schedule view to a spreadsheet?";

// A person's list: header row, date, time, a count, a hidden id column and a note.
void fillList(calendar::FrmTerminliste& w) {
    // Three rows, row 0 being the fixed header, and five columns; the fixed background and one
    // cell's colour are checked later in the workbook's styles.
    ui::GridModel& g = w.grid();
    g.setRows(3);
    g.setCols(5);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setBackColorFixed(0x808080);
    const QStringList header = {"Date", "Time", "Count", "Id", "Note"};
    for (int c = 0; c < 5; ++c) {
        g.setTextMatrix(0, c, header[c]);
    }
    // Width 0 hides "Id"; the export leaves the column out, so "Note" moves to sheet column 4.
    g.setColWidth(3, 0);
    g.setTextMatrix(1, 0, QStringLiteral("14.12.2026"));
    g.setTextMatrix(1, 1, QStringLiteral("08:30"));
    g.setTextMatrix(1, 2, QStringLiteral("3"));
    g.setTextMatrix(1, 3, QStringLiteral("4711"));
    // A leading "=" must not turn the note into a formula.
    g.setTextMatrix(1, 4, QStringLiteral("=bring X-ray"));
    // Apostrophe, ampersand and angle brackets must survive the XML of the workbook.
    g.setTextMatrix(2, 4, QStringLiteral("O'Neil & <Partner>"));
    g.setRow(2);
    g.setCol(4);
    // The colour applies to the current cell, (2, 4). That cell also stays current, and its text
    // is what the status bar is expected to show after the export.
    g.setCellBackColor(0xFF0000);
    w.PrintTitle = QStringLiteral("Appointments of Ann Smith");
}

}  // namespace

TEST_F(ExportTest, ViewExportKeepsValuesAndLeavesHiddenColumnsOut) {
    calendar::FrmTerminliste w;
    fillList(w);
    // Mode 0 is not a person list, so no template is used: the title goes to row 1, the header to
    // row 2 and the data from row 3.
    calendar::gTableMode = 0;
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbCancel);
        output::ExportViewToExcel(w);
        EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Export schedule"));
        EXPECT_TRUE(prompts.shown().at(0).text.contains(QStringLiteral("about one minute")));
    }
    EXPECT_TRUE(opened.isEmpty());
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK);
        output::ExportViewToExcel(w);
    }
    ASSERT_EQ(opened.size(), 1);
    // After the export, redrawing is on again and events are no longer ignored.
    EXPECT_TRUE(w.grid().redraw());
    EXPECT_FALSE(core::gIgnoreEvents);
    EXPECT_EQ(w.StatusBar1->currentMessage(), QStringLiteral("O'Neil & <Partner>"));
    const office::WorkbookWriter sheet = office::WorkbookWriter::fromTemplate(opened[0]);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("Appointments of Ann Smith"));
    EXPECT_EQ(sheet.cellText(2, 4), QStringLiteral("Note"));   // "Id" left out
    EXPECT_EQ(sheet.cellText(3, 1), QStringLiteral("46370"));  // 14.12.2026 as a date value
    // 08:30 is stored as a fraction of a day, 8.5 / 24.
    EXPECT_NEAR(sheet.cellText(3, 2).toDouble(), 8.5 / 24, 1e-12);
    EXPECT_EQ(sheet.cellText(3, 3), QStringLiteral("3"));
    EXPECT_EQ(sheet.cellText(3, 4), QStringLiteral("=bring X-ray"));
    EXPECT_EQ(sheet.cellText(4, 4), QStringLiteral("O'Neil & <Partner>"));
    const QByteArray workbook = office::OoxmlPackage::read(opened[0]).part("xl/workbook.xml");
    // Four columns (five minus the hidden one) by four rows (title, header and two data rows).
    EXPECT_TRUE(workbook.contains("$A$1:$D$4")) << workbook.toStdString();
    const QByteArray styles = office::OoxmlPackage::read(opened[0]).part("xl/styles.xml");
    // The grid colours appear in ARGB form: 0x808080 as FF808080, and 0xFF0000 with its bytes
    // reversed as FF0000FF.
    EXPECT_TRUE(styles.contains("FF808080") && styles.contains("FF0000FF"));

    if (sofficeProgram().isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed: the file was not opened by it";
    }
    const QString csv = convertWithOffice(opened[0], QStringLiteral("csv"));
    const QStringList lines = csv.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 4) << csv.toStdString();
    // lines[0] is the title row, so the header is at index 1.
    EXPECT_EQ(lines[1], QStringLiteral("Date,Time,Count,Note"));
    // Date and time arrive as values, shown in the sheet's date and time formats.
    EXPECT_EQ(lines[2], QStringLiteral("12/14/2026,8:30,3,=bring X-ray"));
    EXPECT_TRUE(lines[3].contains(QStringLiteral("O'Neil & <Partner>")));
}

// Telephone numbers keep their leading zeros and formulas stay text; other numbers are
// still values.
TEST_F(ExportTest, ViewExportKeepsLeadingZerosAndFormulasAsText) {
    calendar::FrmTerminliste w;
    ui::GridModel& g = w.grid();
    g.setRows(2);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(0);
    // A number with a leading zero, a formula, and two plain numbers including 0.
    const QStringList cells = {"0049301234", "=1+1", "42", "0"};
    for (int c = 0; c < 4; ++c) {
        g.setTextMatrix(0, c, QStringLiteral("H%1").arg(c));
        g.setTextMatrix(1, c, cells[c]);
    }
    calendar::gTableMode = 0;
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK);
        output::ExportViewToExcel(w);
    }
    ASSERT_EQ(opened.size(), 1);
    // The numbers 42 and 0 are still values the sheet computes with.
    const QString sheet =
        QString::fromUtf8(office::OoxmlPackage::read(opened[0]).part("xl/worksheets/sheet1.xml"));
    // The pattern allows any attributes between the cell reference and the value, so only the
    // numeric <v> content is tested.
    for (const char* value : {R"(<c r="C3"[^>]*><v>42</v>)", R"(<c r="D3"[^>]*><v>0</v>)"})
        EXPECT_TRUE(sheet.contains(QRegularExpression(QString::fromLatin1(value)))) << value;
    if (sofficeProgram().isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed: the file was not opened by it";
    }
    const QString csv = convertWithOffice(opened[0], QStringLiteral("csv"));
    const QStringList lines = csv.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 3) << csv.toStdString();
    // In the CSV the leading zeros are still there and "=1+1" was not calculated.
    EXPECT_EQ(lines[2], QStringLiteral("0049301234,=1+1,42,0"));
}

TEST_F(ExportTest, PersonListFillsTheTemplateFromRowTen) {
    programFile(QStringLiteral("export01.xlsx"), QStringLiteral("export01.xlsx"));
    // gAppPath must end with a separator, since the template's path is built by appending its
    // name.
    core::gAppPath = dir.filePath(QStringLiteral("program/"));
    core::gSelectedPatId = -1;
    calendar::FrmTerminliste w;
    fillList(w);
    // Mode 1 is the person list, the only mode in these tests that uses the export01.xlsx
    // template.
    calendar::gTableMode = 1;
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK);
        output::ExportViewToExcel(w);
    }
    ASSERT_EQ(opened.size(), 1);
    const office::WorkbookWriter sheet = office::WorkbookWriter::fromTemplate(opened[0]);
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("Appointment list"));  // the template's own
    EXPECT_EQ(sheet.cellText(10, 1), QStringLiteral("Date"));
    // The header is in row 10, so the second data row lands in row 12.
    EXPECT_EQ(sheet.cellText(12, 4), QStringLiteral("O'Neil & <Partner>"));
    const office::OoxmlPackage package = office::OoxmlPackage::read(opened[0]);
    // Only the header row is coloured, light grey; the page set-up is the template's.
    EXPECT_TRUE(package.part("xl/styles.xml").contains("FFC0C0C0"));
    EXPECT_FALSE(package.part("xl/styles.xml").contains("FF0000FF"));
    EXPECT_TRUE(package.part("xl/worksheets/sheet1.xml").contains("orientation=\"portrait\""));
    EXPECT_FALSE(package.part("xl/workbook.xml").contains("Print_Area"));

    // Without the template the list starts in row 2 under the title.
    QFile::remove(core::gAppPath + QStringLiteral("export01.xlsx"));
    {
        PromptScript prompts;
        prompts.expectMessage(kQuestion, ui::vbOK);
        output::ExportViewToExcel(w);
    }
    ASSERT_EQ(opened.size(), 2);
    const office::WorkbookWriter plain = office::WorkbookWriter::fromTemplate(opened[1]);
    EXPECT_EQ(plain.cellText(1, 1), QStringLiteral("Appointments of Ann Smith"));
    EXPECT_EQ(plain.cellText(2, 1), QStringLiteral("Date"));
}

TEST_F(ExportTest, DamagedTemplateIsReportedAndANewWorkbookUsed) {
    const QString templ =
        programFile(QStringLiteral("export01.xlsx"), QStringLiteral("export01.xlsx"));
    QFile f(templ);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Replacing the contents with a few bytes leaves a file that exists but cannot be read as a
    // workbook.
    f.write("damaged");
    f.close();
    QString name = templ;
    {
        PromptScript prompts;
        prompts.expectMessage("Could not open Excel file ");
        EXPECT_TRUE(output::ExcelCtrl::OpenWorkbook(name));
        EXPECT_EQ(prompts.shown().at(0).title, QStringLiteral("Error opening Excel file"));
    }
    // After the failure has been reported, OpenWorkbook still returns true and leaves the name as
    // it was.
    EXPECT_EQ(name, templ);
    EXPECT_TRUE(output::gExcelReady);
    QString missing = dir.filePath(QStringLiteral("none.xlsx"));
    EXPECT_TRUE(output::ExcelCtrl::OpenWorkbook(missing));
    // A file that does not exist clears the name, which means a new workbook without a template.
    EXPECT_TRUE(missing.isEmpty());
}

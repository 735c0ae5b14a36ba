/*
 * Tests the Excel export of a grid. Single cells have their text made one line and unable to act
 * as a formula. A whole export asks for confirmation, writes a workbook into the documents folder
 * and opens it through the URL opener that the ExportTest fixture records. Hidden columns are left
 * out unless asked for. The cell colours are read from a snapshot. When no program opens the file,
 * the user is told where it was written.
 */
#include "output/grid_export.h"

#include <optional>

#include "export_fixture.h"
#include "output/grid_snapshot.h"
#include "platform/office/workbook_writer.h"
#include "platform/ui/grid_color.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/user_action.h"
#include "support/office_conversion.h"

namespace {

// A day plan: a header row, a time column, two resource columns and a hidden one.
void fillDayPlan(ui::GridModel& g) {
    g.setRows(4);
    g.setCols(4);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setBackColorFixed(0xC0C0C0);
    g.setTextMatrix(0, 1, QStringLiteral("Dr. Adler"));
    g.setTextMatrix(0, 2, QStringLiteral("hidden"));
    g.setTextMatrix(0, 3, QStringLiteral("Dr. Berg"));
    // Width 0 hides column 2, so a plain export leaves it out.
    g.setColWidth(2, 0);
    for (int r = 1; r < 4; ++r) {
        g.setTextMatrix(r, 0, QStringLiteral("0%1:00").arg(7 + r));
    }
    // Holds markup characters and a CR LF, to check that the text is kept and made one line.
    g.setTextMatrix(1, 1, QStringLiteral("Smith & Sons <Ltd>\r\nfirst visit"));
    // Leading blanks ahead of "=" still count as a formula start.
    g.setTextMatrix(2, 3, QStringLiteral("  =1+1"));
    g.setRow(1);
    g.setCol(1);
    g.setCellBackColor(0x00FFFF);  // yellow
    g.setRow(2);
    g.setCol(3);
    g.setCellBackColor(ui::vbcolor::kWindowBackground);  // a system colour: none
}

}  // namespace

// A text that starts with "=", even after blanks, gets a leading apostrophe; an "=" later in the
// text is kept as it is; CR LF becomes " / ". CleanCellText is different: CR LF becomes LF and a
// tab becomes three spaces.
TEST(ExcelCellText, OneLineAndNeverAFormula) {
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {QStringLiteral("plain"), QStringLiteral("plain")},
        {QStringLiteral("=SUM(A1)"), QStringLiteral("'=SUM(A1)")},
        {QStringLiteral("   =x"), QStringLiteral("'   =x")},
        {QStringLiteral("a=b"), QStringLiteral("a=b")},
        {QStringLiteral("line 1\r\nline 2"), QStringLiteral("line 1 / line 2")},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(output::ExcelCellText(c.in), c.out) << c.in.toStdString();
    }
    EXPECT_EQ(output::ExcelCtrl::CleanCellText(QStringLiteral("Ann\r\nMain St\t1")),
              QStringLiteral("Ann\nMain St   1"));
}

TEST_F(ExportTest, GridExportCopiesTextsColoursAndAllColumnsWhenAsked) {
    ui::GridModel grid;
    fillDayPlan(grid);
    core::gTableAutosizeRows = true;
    {
        PromptScript prompts;
        // Cancelling the prompt writes nothing and opens nothing.
        prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbCancel);
        output::ExportGridToExcel(grid, QStringLiteral("Documentation"), false);
    }
    EXPECT_TRUE(opened.isEmpty());

    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbOK);
        output::ExportGridToExcel(grid, QStringLiteral("Documentation"), false);
    }
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/documents/Documentation.xlsx")));
    // After the export the grid redraws again, events are no longer ignored and gExcelReady is
    // false.
    EXPECT_FALSE(output::gExcelReady);
    EXPECT_TRUE(grid.redraw());
    EXPECT_FALSE(core::gIgnoreEvents);
    const office::WorkbookWriter sheet = office::WorkbookWriter::fromTemplate(opened[0]);
    // Row 1 holds the title and row 2 the header. Grid column c maps to sheet column c+1, less one
    // for each hidden column before it: Dr. Berg at grid (0,3) lands in sheet (2,3).
    EXPECT_EQ(sheet.cellText(1, 1), QStringLiteral("Documentation"));
    EXPECT_EQ(sheet.cellText(2, 2), QStringLiteral("Dr. Adler"));
    EXPECT_EQ(sheet.cellText(2, 3), QStringLiteral("Dr. Berg"));  // the hidden column left out
    EXPECT_EQ(sheet.cellText(3, 1), QStringLiteral("08:00"));     // text format: stays text
    EXPECT_EQ(sheet.cellText(3, 2), QStringLiteral("Smith & Sons <Ltd> / first visit"));
    // The formula-like text reads back as plain text.
    EXPECT_EQ(sheet.cellText(4, 3), QStringLiteral("  =1+1"));

    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbOK);
        output::ExportGridToExcel(grid, QStringLiteral("Documentation"), true);
    }
    ASSERT_EQ(opened.size(), 2);
    // The first file still exists, so the second export gets " (2)" added to its name.
    EXPECT_TRUE(opened[1].endsWith(QStringLiteral("/Documentation (2).xlsx")));
    const office::WorkbookWriter all = office::WorkbookWriter::fromTemplate(opened[1]);
    EXPECT_EQ(all.cellText(2, 3), QStringLiteral("hidden"));
    EXPECT_EQ(all.cellText(2, 4), QStringLiteral("Dr. Berg"));

    const output::GridSnapshot snapshot = output::GridSnapshot::of(grid);
    // Fixed cells give the fixed back colour. A cell's own colour is kept. A system colour and an
    // uncoloured cell both give -1.
    EXPECT_EQ(output::ExportCellColor(snapshot, 0, 2), 0xC0C0C0);
    EXPECT_EQ(output::ExportCellColor(snapshot, 1, 1), 0x00FFFF);
    EXPECT_EQ(output::ExportCellColor(snapshot, 2, 3), -1);
    EXPECT_EQ(output::ExportCellColor(snapshot, 3, 2), -1);

    if (sofficeProgram().isEmpty()) {
        GTEST_SKIP() << "LibreOffice is not installed: the file was not opened by it";
    }
    // LibreOffice converts the workbook to CSV, which checks that another program reads the file
    // as written.
    const QString csv = convertWithOffice(opened[0], QStringLiteral("csv"));
    EXPECT_TRUE(csv.contains(QStringLiteral("08:00,Smith & Sons <Ltd> / first visit,")) &&
                csv.contains(QStringLiteral("  =1+1")) && csv.contains(QStringLiteral("Dr. Adler")))
        << csv.toStdString();
}

// Without a program for the file the export still lies in the folder, and the user is
// told where: at once, or, where a handler runs (the export's own click, or any other when
// the opener fails late), once that handler has finished, not in the middle of it.
TEST_F(ExportTest, AnExportNoProgramOpensNamesWhereItWasWritten) {
    // The opener always fails, so no program opens the export.
    os::setUrlOpener([](const QUrl&) { return false; });
    ui::GridModel grid;
    fillDayPlan(grid);
    const QString written = dir.filePath(QStringLiteral("documents/Documentation.xlsx"));
    for (const bool inHandler : {false, true}) {
        SCOPED_TRACE(inHandler ? "in a handler" : "outside any handler");
        QFile::remove(written);
        PromptScript prompts;
        prompts.expectMessage("Do you want to export this list to MS Excel?", ui::vbOK);
        prompts.expectMessage("no program could open it");
        {
            // A live UserAction marks the code as running inside a handler. There the "no program"
            // message waits until the action ends, so only one prompt has been shown inside the
            // scope.
            std::optional<ui::UserAction> click;
            if (inHandler)
                click.emplace();
            output::ExportGridToExcel(grid, QStringLiteral("Documentation"), false);
            EXPECT_EQ(prompts.shown().size(), inHandler ? 1U : 2U);
        }
        EXPECT_TRUE(QFile::exists(written));
        ASSERT_EQ(prompts.shown().size(), 2U);
        // The message names the path with the platform's own separators.
        EXPECT_TRUE(prompts.shown().at(1).text.contains(QDir::toNativeSeparators(written)));
    }
}

#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "platform/office/workbook_writer.h"
#include "platform/vb/variant.h"

// The spreadsheet module of the exports: one current workbook at a time, built in memory
// from a template or blank, written and formatted cell by cell, and at the end saved
// under a name of its own in the documents folder and opened with the desktop's
// spreadsheet program. Callers connect (NewWorkbook or OpenWorkbook), check gExcelReady,
// write, set up the page, ShowExcel and ReleaseExcel. Rows and columns are 1-based.
namespace output {

// Set when a connect succeeded; cleared by ReleaseExcel.
extern bool gExcelReady;

namespace ExcelCtrl {

// The workbook being written (none before a connect and after ReleaseExcel).
std::optional<office::WorkbookWriter>& gExcelWorkbook();

// A new, empty workbook. True on success; a failure is shown and gives False.
bool NewWorkbook();
// The workbook FileName, or a new one when FileName is empty. A file that does not exist
// empties FileName (the caller sees that no template was used); one that cannot be read
// is reported ("Could not open Excel file ") and a new workbook is used instead.
bool OpenWorkbook(QString& FileName);

// Cell, range and page operations on the current workbook; a call without one, or with a
// cell the sheet cannot address, raises office::SheetError to the caller.
void SetCellValue(int Row, int Col, const QString& Text);
void SetCellColor(int Row, int Col, qint32 Color);
void SetRangeBorders(int FirstRow, int LastRow, int LastCol, int LineStyle);
void SetRangeAlignment(int FirstRow, int LastRow, int LastCol);
void SetRangeNumberFormat(int LastRow, int LastCol, const QString& Format);
void SetColumnNumberFormat(int Col, const QString& Format);
void SetColumnWidth(int Col, double Width);
void SetRowsBold(int FirstRow, int LastRow);
void SetRowValues(int Row, const std::vector<vb::Variant>& Values);
void SetRangeValues(int FirstRow, const std::vector<std::vector<vb::Variant>>& Values);
void PageSetupFitPage(int LastRow, int FirstCol, int LastCol, bool Landscape);
// Failures are ignored.
void PageSetupTable(int LastRow, int FirstCol, int LastCol, bool Landscape, bool FitWidth,
                    bool PaperA3, int TitleRows, bool Gridlines);
// The caption of the workbook: its title, and the name of the file it is saved as.
void SetWindowCaption(const QString& Caption);
// Nothing is shown before ShowExcel.
void HideExcel();
// Saves the workbook in the documents folder under a name of its own and opens it with
// the desktop's program. A file that cannot be written is reported. Gives the path saved
// ("" when nothing was saved).
QString ShowExcel();
// Lets go of the workbook and clears gExcelReady.
void ReleaseExcel();

// Text without its CR characters and with every TAB replaced by three blanks.
QString CleanCellText(const QString& Text);

}  // namespace ExcelCtrl
}  // namespace output

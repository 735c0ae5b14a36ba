/*
 * Keeps one workbook in a function-local optional and sends every cell, range and page call to it
 * through sheet(), which throws office::SheetError when none is open. NewWorkbook or OpenWorkbook
 * fill the optional and set gExcelReady. SetWindowCaption stores the caption that ShowExcel later
 * passes to SaveAndOpenExport as the file's base name, together with a callback that saves the
 * workbook. ReleaseExcel empties the workbook and the caption, so each export must connect again
 * before it writes.
 */
#include "output/excel_ctrl.h"

#include "core/file_utils.h"
#include "output/export_file.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"

namespace output {

bool gExcelReady = false;

namespace ExcelCtrl {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Kept apart from the workbook's own title because ShowExcel needs it to name the file. Each
// connect and ReleaseExcel clear it, so one export's name never carries over to the next.
QString& caption() {
    static QString text;
    return text;
}

// Every cell, range and page call goes through here. Without a workbook the SheetError reaches the
// caller; only PageSetupTable swallows it.
office::WorkbookWriter& sheet() {
    if (!gExcelWorkbook()) {
        throw office::SheetError("no workbook is open");
    }
    return *gExcelWorkbook();
}

}  // namespace

// A function-local static, so the optional exists on first use, before any connect.
std::optional<office::WorkbookWriter>& gExcelWorkbook() {
    static std::optional<office::WorkbookWriter> workbook;
    return workbook;
}

bool NewWorkbook() {
    ui::WaitCursor wait;
    gExcelWorkbook() = office::WorkbookWriter::blank();
    caption().clear();
    gExcelReady = true;
    return true;
}

bool OpenWorkbook(QString& FileName) {
    // A path that names no file counts as no template: FileName is emptied and a blank workbook
    // follows.
    if (!core::FileExists(FileName)) {
        FileName.clear();
    }
    caption().clear();
    if (FileName.isEmpty()) {
        return NewWorkbook();
    }
    try {
        ui::WaitCursor wait;
        gExcelWorkbook() = office::WorkbookWriter::fromTemplate(FileName);
    } catch (const office::PackageError& error) {
        ui::MsgBox(QStringLiteral("Could not open Excel file ") + kCrLf + FileName + kCrLf +
                       QString::fromStdString(error.what()),
                   ui::vbCritical, QStringLiteral("Error opening Excel file"));
        // After a failed read the export still goes on with a blank workbook: gExcelReady is set
        // and the call returns true, as on success.
        gExcelWorkbook() = office::WorkbookWriter::blank();
    }
    gExcelReady = true;
    return true;
}

void SetCellValue(int Row, int Col, const QString& Text) {
    sheet().setCellValue(Row, Col, Text);
}

void SetCellColor(int Row, int Col, qint32 Color) {
    sheet().setCellColor(Row, Col, Color);
}

void SetRangeBorders(int FirstRow, int LastRow, int LastCol, int LineStyle) {
    sheet().setRangeBorders(FirstRow, LastRow, LastCol, LineStyle);
}

void SetRangeAlignment(int FirstRow, int LastRow, int LastCol) {
    sheet().setRangeAlignment(FirstRow, LastRow, LastCol);
}

void SetRangeNumberFormat(int LastRow, int LastCol, const QString& Format) {
    sheet().setRangeNumberFormat(LastRow, LastCol, Format);
}

void SetColumnNumberFormat(int Col, const QString& Format) {
    sheet().setColumnNumberFormat(Col, Format);
}

void SetColumnWidth(int Col, double Width) {
    sheet().setColumnWidth(Col, Width);
}

void SetRowsBold(int FirstRow, int LastRow) {
    sheet().setRowsBold(FirstRow, LastRow);
}

void SetRowValues(int Row, const std::vector<vb::Variant>& Values) {
    sheet().setRowValues(Row, Values);
}

void SetRangeValues(int FirstRow, const std::vector<std::vector<vb::Variant>>& Values) {
    sheet().setRangeValues(FirstRow, Values);
}

void PageSetupFitPage(int LastRow, int FirstCol, int LastCol, bool Landscape) {
    sheet().pageSetupFitPage(LastRow, FirstCol, LastCol, Landscape);
}

void PageSetupTable(int LastRow, int FirstCol, int LastCol, bool Landscape, bool FitWidth,
                    bool PaperA3, int TitleRows, bool Gridlines) {
    // Only office::SheetError is swallowed here; any other exception still reaches the caller.
    try {
        sheet().pageSetupTable(LastRow, FirstCol, LastCol, Landscape, FitWidth, PaperA3, TitleRows,
                               Gridlines);
    } catch (const office::SheetError&) {
    }
}

void SetWindowCaption(const QString& Caption) {
    sheet().setTitle(Caption);
    caption() = Caption;
}

void HideExcel() {}

QString ShowExcel() {
    if (!gExcelWorkbook()) {
        return {};
    }
    // With no caption set, the base name is "Export", so the file becomes "Export.xlsx" in the
    // export folder, or the next free numbered name.
    return SaveAndOpenExport(
        caption().isEmpty() ? QStringLiteral("Export") : caption(), QStringLiteral(".xlsx"),
        [](const QString& path) { gExcelWorkbook()->save(path); },
        [](const QString& path, const QString& reason) {
            ui::MsgBox(QStringLiteral("Could not save Excel file ") + kCrLf + path + kCrLf + reason,
                       ui::vbCritical, QStringLiteral("Error saving Excel file"));
        });
}

void ReleaseExcel() {
    // Afterwards ShowExcel gives "" and every cell call throws until the next connect.
    gExcelWorkbook().reset();
    caption().clear();
    gExcelReady = false;
}

QString CleanCellText(const QString& Text) {
    QString clean = Text;
    clean.remove(QLatin1Char('\r'));
    // For example "a\tb\r\n" becomes "a   b\n": a lone LF stays in the text.
    clean.replace(QLatin1Char('\t'), QStringLiteral("   "));
    return clean;
}

}  // namespace ExcelCtrl
}  // namespace output

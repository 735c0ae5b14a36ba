#pragma once

#include <QString>

namespace ui {
class GridModel;
}

// Copying a grid into a new workbook: the title in the first row, the grid's rows below
// it as text, with the grid's colours, borders and a one-page print set-up; the workbook
// is then saved and opened with the spreadsheet program.
namespace output {

struct GridSnapshot;

// Asks first; Cancel ends it. AllColumns also copies the columns of width 0 or less.
void ExportGridToExcel(ui::GridModel& Grid, const QString& Title, bool AllColumns);

// A grid cell's text as it goes into a sheet: on one line (CR as " / ", LF removed), and
// led by an apostrophe when its first character after blanks is "=", so that it is
// taken as text, never as a formula.
QString ExcelCellText(const QString& text);

// The colour a cell of the grid takes in the sheet: the fixed colour for fixed cells, the
// cell's own colour when it has one (above 0); -1 for none.
qint32 ExportCellColor(const GridSnapshot& grid, int row, int col);

}  // namespace output

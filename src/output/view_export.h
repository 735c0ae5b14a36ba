#pragma once

#include <functional>

#include <QString>

namespace calendar {
class FrmTerminliste;
}

// Copying the calendar window's current view into a workbook: the view's title and its
// visible columns, with numbers, dates and times as values; digits with a leading zero
// (telephone numbers) stay text. A person's appointment list
// fills the template export01.xlsx of the program folder when there is one.
namespace output {

struct GridSnapshot;

// The export command of the calendar window (menu entry and tool bar picture). Asks
// first; Cancel ends it.
void ExportViewToExcel(calendar::FrmTerminliste& window);

// Writes the visible columns of grid into the current workbook from sheetRow on, packed
// from column 1, coloured by the layout's rule (with the template only the fixed rows, in
// light grey). progress receives the last text written of each row. Gives the highest
// sheet column written.
int WriteViewCells(const GridSnapshot& grid, int sheetRow, bool templateLayout,
                   const std::function<void(const QString&)>& progress);

// The template of a person's appointment list.
inline constexpr const char* kViewTemplateName = "export01.xlsx";

}  // namespace output

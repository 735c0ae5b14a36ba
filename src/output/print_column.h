#pragma once

#include <QString>

namespace calendar {
class FrmTerminliste;
}

// The calendar grid as printing sees it: the header of the print column and a colourless
// grid.
namespace output {

// The header text (row 0) of the grid column chosen for printing (GridFixedCols).
QString ActualPrintColName(const calendar::FrmTerminliste& w);

// Strips every colour from the calendar grid: white background, light grey lines, every
// cell (fixed ones included) in the grid's standard colours; the current cell becomes
// (0, 0). The next fill of the view brings the colours back.
void RemoveTableColors(calendar::FrmTerminliste& w);

}  // namespace output

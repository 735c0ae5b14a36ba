#pragma once

#include "platform/ui/grid_model.h"

// Where a refill of the calendar grid leaves its current cell.
namespace calendar {

// Puts back the current cell and selection that the grid had before a refill (`before`:
// the current cell in top and left, the selection's other end in bottom and right) when the
// new grid still has that cell as one of its appointment cells; a cell of the header rows
// or columns was left there by a layout, not by the user, who cannot make one current.
// Otherwise the first shown cell below and right of the headers becomes current, alone. A
// grid without a shown cell there keeps the current cell the refill left.
void KeepCurrentCell(ui::GridModel& grid, const ui::GridBlock& before);

}  // namespace calendar

#pragma once

#include <QtGlobal>

namespace ui {
class GridModel;
}
namespace calendar {
class FrmTerminliste;
}

// Fitting the calendar grid to its window, and the two grid options of the workstation:
// rows that grow with their text (auto-size) and equal neighbouring cells that merge.
namespace timeslot {

// Sets the fixed columns' widths of the view tableMode (scaled by factor; a time column
// is widened to its widest label in the grid's font) and the width
// StdColWidth - 5 of every visible data column, with StdColWidth the width that the fixed
// columns and 350 twips leave, shared by the visible data columns (for the appointment
// sequences, view 17, the whole rest for its one text column). gridWidthTwips is the
// grid's width. A view without a rule, a grid without data columns or with every data
// column hidden changes nothing. StdColWidth keeps its value then.
void FitGridColumns(ui::GridModel& grid, int gridWidthTwips, int tableMode, int layoutFixedCols,
                    float factor, qint32& StdColWidth);

// Widens a column to its widest text in the cells' fonts, when that is wider than it;
// true when it did.
bool FitColumnToTexts(ui::GridModel& grid, int col);

// Makes the grid fill the window (7 pixels to the right edge, 40 to the bottom) and fits
// its columns for the current view (FitGridColumns); in the one-week plan without merging,
// a date wider than its column spans its day's block (weekday and date rows only), and a
// resource's name wider than its column goes on as many lines as it needs there; in the
// weeks of one resource and of one person and in the rough overview, where a day has one
// column, the weekday names show their first two letters while one of them is wider than
// its column, and the dates go on two lines while one of them is. Nothing for a minimized
// window.
// Returns 0 (no caller uses the value).
qint16 FitTableToForm(calendar::FrmTerminliste& w);

// Merging of equal neighbouring cells in the data columns on or off, and word wrap when
// merging or the auto-size option is on. Off, the one-week plan's weekday and date rows
// still span a day's block when a date is wider than its column.
void SetTableMergeMode(calendar::FrmTerminliste& w, bool Merge);

// The handlers of the two option boxes under the grid: switch the workstation's option,
// bring the rows back to the standard height, refill the view and save the option in
// this workstation's row of Stations. Nothing while gIgnoreEvents is set.
void chkTableAutosizeRows_Click(calendar::FrmTerminliste& w);
void chkTableMergeRows_Click(calendar::FrmTerminliste& w);

}  // namespace timeslot

#pragma once

#include <QtGlobal>

namespace ui {
class GridModel;
}

// Styling single cells and rows of the calendar grid. Colours are &HBBGGRR values; -1
// (or any value below 0) as a colour argument leaves the colour as it is.
namespace timeslot {

// The mark of full-hour time labels and weekend day headers.
inline constexpr qint32 kFullHourColor = 0xA0FF;
// The mark of the time label of the current time.
inline constexpr qint32 kCurrentTimeColor = 0x00FF00;
// The day grid's background and lines, and the white of cells and lines.
inline constexpr qint32 kGridBackColor = 0xFFFFFF;
inline constexpr qint32 kGridLineColor = 0xC0C0C0;
inline constexpr qint32 kWhite = 0xFFFFFF;

// The font of a cell by an appointment's presence mark (StyleCode, -1 for none):
// -1 bold black; 0 black; 1 bold blue; 2 bold red; 3 struck-through grey; 4 struck-through
// red; any other black. The text colour of marks 1 to 4 becomes white when it equals
// BackColor. Row above 0 and inside the grid makes (Row, Col) the current cell; Row -1
// styles the current cell (or the selection, with fill style repeat); anything else does
// nothing.
void SetCellFontStyle(ui::GridModel& grid, int Row, int Col, qint16 StyleCode, qint32 BackColor);

// Back colour (BackColor 0 or more; white text on dark colours with the preference
// FontColorAutomatic), text style (TextStyle not 0) and bold (Bold 0 or more) of the cell
// (Row, Col). Row 0 and cells outside the grid are left alone.
void SetCellColors(ui::GridModel& grid, int Row, int Col, qint32 BackColor, qint16 Bold,
                   quint8 TextStyle);

// Colours a row from column 0 to the last (Col below 0) or one of its cells, when Row lies
// in the scrolling rows and Color is above 0. Leaves the grid filling whole selections.
void ColorTableRow(ui::GridModel& grid, int Row, qint32 Color, int Col);

// Moves the current-time mark to the time label (column 0) of Row: the label marked
// before gets its own colour again (a full hour keeps its mark); Row is marked when it
// lies above the fixed row count and below the row count (so the first scrolling row is
// never marked), otherwise no row is marked: Row -1 clears the mark.
void MarkTimeCellRow(ui::GridModel& grid, int Row);

// Forgets the mark without painting, for time labels that were written anew.
void ForgetTimeCellMark();

// The row marked last by MarkTimeCellRow, -1 for none.
int markedTimeRow();

// Forgets the marked row, as at the start of the program.
void resetCellStyles();

}  // namespace timeslot

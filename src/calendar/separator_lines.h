#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace ui {
class GridModel;
}

// The separator lines drawn over the calendar grid: below the header, above the first
// row of each new hour in the time-slot views, and before each new day of the week views.
namespace calendar {

// The minutes of a slot's time label ("7:45", "07:45", "7:45 P"); -1 without a time.
int LabelMinutes(const QString& label);

// The first grid row of each new hour from the row below the top visible row on: a row
// whose minutes in column 0 are smaller than those of the row above. Rows whose top lies
// beyond the viewport end the list.
QList<int> HourLineRows(const ui::GridModel& model);

// The columns before which a day line goes: from the first scrolling column, each column
// whose header text (row 0) differs from that of the column of the line drawn last.
// Columns whose left edge lies beyond the viewport end the list.
QList<int> DayLineCols(const ui::GridModel& model);

// What to draw, in pixels of the cell area: the header line (when hourLines is on), the
// hour lines (when hourLines is on and the grid has time-slot rows), and the day lines
// (in the one-week plan and the week of one resource, tableMode 9 and 8). Nothing when
// the grid has no row below its fixed rows. Lines are 2 pixels thick and run across the
// whole area.
QList<QRect> SeparatorLineRects(const ui::GridModel& model, bool hourLines, bool hasTimeRows,
                                int tableMode);

}  // namespace calendar

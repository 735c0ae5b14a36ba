#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace calendar {
class FrmTerminliste;
}

// Filling the day plan (view 0) from the appointment table.
namespace timeslot {

// The grid rows an appointment from Begin to End covers in a day grid whose first data
// row (FirstDataRow) starts at DayStart (date and time) with slots of SlotMinutes: the
// slot in which it begins to the slot in which its last minute lies, at least one row.
// The rows are not clipped to the grid.
struct CoveredRows {
    int first = 0;
    int last = 0;
};
CoveredRows slotRowsOf(vb::OleDate DayStart, int SlotMinutes, int FirstDataRow, vb::OleDate Begin,
                       vb::OleDate End);

// The appointment query of the day plan: the select list (with the person fields whose
// preferences are on), the day's time window on the shown date read through the overlap
// index, the resource condition (ResId 0 or more: that resource; ColumnResId 0 or more: a
// column's resource; else the page's column resources), day notes left out, only pattern
// slots with ShowBasicOnly, and the order (pattern slots first unless PrintAsText, then by
// start, longer first, older edit first). Kennummer above 0 reads that appointment alone.
QString DayPlanQuery(vb::OleDate Day, qint32 Kennummer, qint16 ResId, qint32 ColumnResId,
                     bool ShowBasicOnly, bool PrintAsText);

// The ids and resource lists of all appointments of the day's time window (day notes left
// out, only pattern slots with ShowBasicOnly), for a plan whose resource condition (ResId
// as in DayPlanQuery, -1 the page's column resources) leaves some out: read to find those
// whose lists cannot be read, which no plan shows in a column. "" where the plan reads
// every appointment of the day.
QString DayListsQuery(vb::OleDate Day, qint16 ResId, bool ShowBasicOnly);

// Fills the day plan for the date of the date box: Kennummer 0 rebuilds every cell, the
// cell map and the print lines; above 0 refreshes that appointment's cells; below 0
// refreshes column -Kennummer without the overlap rules. ResId 0 or more reads only that
// resource's appointments (and selects it in the picker). Shows the day note, the title,
// the overlap warning (text 506) and the list of appointments with missing resources: those
// without a valid resource and those whose resource lists could not be read whole, the
// latter also where they name none of the plan's resources.
// Nothing happens unless the day plan is shown and the date box holds a date.
void Fill_DayTable(calendar::FrmTerminliste& w, qint32 Kennummer, qint16 ResId);

}  // namespace timeslot

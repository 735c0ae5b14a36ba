#pragma once

#include <QString>
#include <QtGlobal>

#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/week_cell_text.h"

namespace calendar {
class FrmTerminliste;
}

// The cells of one appointment on one day in a week view that places appointments cell by
// cell (the one-week plan and the week of one resource).
namespace timeslot {

// Writes appointment `a` into the slot rows of `span` in column `col`, cell by cell
// through PutTerminInCell: `fullText` in the first row of the day and in every row while
// rows merge, `followUp` in the others. Each cell that does not keep what it holds gets
// the colour, bold and text style the placement gives; while the free slots are shown, grey
// instead for an appointment with a person or of a type that takes none.
void PutAppointmentInDayCells(calendar::FrmTerminliste& w, const CellTarget& target,
                              const WeekAppointment& a, const DaySlots& span, int col,
                              const QString& fullText, const QString& followUp, qint32 color);

}  // namespace timeslot

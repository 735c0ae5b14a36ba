/*
 * Writes one appointment into the cells of one day column, one slot row at a time, through
 * PutTerminInCell. The first row gets the full text and later rows get the follow-up text unless
 * rows merge. Colour, bold and text style come back from the placement and are applied only where
 * the cell's content was not kept.
 */
#include "views/timeslot/week_day_cells.h"

#include "calendar/frm_terminliste.h"
#include "core/station_registration.h"
#include "views/timeslot/cell_styles.h"

namespace timeslot {

void PutAppointmentInDayCells(calendar::FrmTerminliste& w, const CellTarget& target,
                              const WeekAppointment& a, const DaySlots& span, int col,
                              const QString& fullText, const QString& followUp, qint32 color) {
    // The grey rule depends only on the appointment, so it is worked out once for all rows.
    const bool greyWhenAvailable = a.PersonId > 0 || TypeWithoutPersons(a.Type);
    for (int r = span.firstRow; r <= span.lastRow; ++r) {
        // While rows merge, every row carries the full text, so the merged cell shows it whatever
        // row it is drawn from.
        const QString& cellText = r == span.firstRow || core::gTableMergeRows ? fullText : followUp;
        qint32 cellColor = color;
        quint8 textStyle = 0;
        qint16 bold = -1;
        const qint16 code = PutTerminInCell(target, r, col, a.Kennummer, a.PersonId, a.Anwesend,
                                            cellText, 0, color, cellColor, textStyle, bold);
        // The grey replaces whatever colour the placement gave, but only while the available slots
        // are shown.
        if (w.ShowAvailable && greyWhenAvailable) {
            cellColor = w.ColorGrey;
        }
        // A code of kCellKept or above means the cell kept its earlier content, so its colours are
        // left as they are.
        if (code < kCellKept) {
            SetCellColors(w.grid(), r, col, cellColor, bold, textStyle);
        }
    }
}

}  // namespace timeslot

/*
 * Fills the day-column grid of view 11 with one person's appointments over the shown days.
 * InitPatWeekTable lays out the columns once, and Fill_PatWeekTable hands RunWeekFill its steps:
 * print title, day headers, the query, and placePersonAppointment for each row in query order. For
 * each appointment, placePersonAppointment builds the cell text and adds one print line under the
 * appointment's first day. It then calls writeBlock for each day range, which writes the grid
 * cells and records the appointment id, the person id and Anwesend in TableCells. Both functions
 * share the fill's print line counter and the form's grid.
 */
#include "views/timeslot/person_week.h"

#include <QLabel>
#include <QToolButton>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/person_helpers.h"
#include "core/station_registration.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "refdata/day_range.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_grid.h"
#include "views/timeslot/week_query.h"

namespace timeslot {

namespace {

// Passed to ShowDayColumnsPrintTitle as the print capacity of this view.
constexpr int kPersonWeekPrintCapacity = 1000;

// The appointments of person `personId` over the days from `first` to first + dayCount.
QString personWeekQuery(vb::OleDate first, int dayCount, qint32 personId, bool basicOnly) {
    // The overlap window ends at first + dayCount + 1, so with dayCount 6 an appointment on the
    // seventh day after first still counts. Rows come by begin, the longer one first on equal
    // begins, so a shorter block is written over a longer one.
    return QStringLiteral("SELECT * FROM Termine WHERE") +
           WeekOverlapCondition(first, first + dayCount + 1) +
           QStringLiteral(" AND Patient_id = ") + QString::number(personId) +
           WeekViewConditions(basicOnly) +
           QStringLiteral(" ORDER BY Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC;");
}

// Writes one day range of an appointment as one block of cells: one text assignment,
// one colour assignment, then the first cell's full text and the cell map.
void writeBlock(calendar::FrmTerminliste& w, qint32 personId, const WeekAppointment& a,
                const DaySlots& span, int col, const QString& fullText, const QString& followUp,
                qint32 color) {
    // The text and colour assignments below go to the whole selection from firstRow to lastRow in
    // column col, because the fill style is set to repeat.
    ui::GridModel& grid = w.grid();
    grid.setFillStyle(ui::flexFillRepeat);
    grid.setRow(span.firstRow);
    grid.setCol(col);
    grid.setRowSel(span.lastRow);
    grid.setColSel(col);
    // With merged rows the block carries the full text. Otherwise every cell gets the follow-up
    // text, and the first cell alone gets the full text.
    if (core::gTableMergeRows) {
        grid.setText(fullText);
    } else {
        grid.setText(followUp);
        grid.setTextMatrix(span.firstRow, col, fullText);
    }
    // When free slots are shown, only types without persons are greyed, and their own colour and
    // font style are left out.
    if (w.ShowAvailable) {
        if (TypeWithoutPersons(a.Type)) {
            grid.setCellBackColor(w.ColorGrey);
        }
    } else {
        grid.setCellBackColor(color);
        SetCellFontStyle(grid, -1, col, static_cast<qint16>(a.Anwesend), color);
    }
    // The fill style goes back to single so that later grid calls touch one cell.
    grid.setFillStyle(ui::flexFillSingle);
    grid.setRow(span.firstRow);
    // TableCells entry 0 is the appointment's Kennummer, entry 1 the person, and entry 2 Anwesend,
    // for every row of the range including lastRow.
    for (int r = span.firstRow; r <= span.lastRow; ++r) {
        w.TableCells.at(r, col, 0) = a.Kennummer;
        w.TableCells.at(r, col, 1) = personId;
        w.TableCells.at(r, col, 2) = a.Anwesend;
    }
}

void placePersonAppointment(DayColumnsFill& fill, qint32 personId, const db::Recordset& row) {
    calendar::FrmTerminliste& w = fill.w;
    const WeekAppointment a = ReadWeekAppointment(row);

    QString text = TypeText(a.Type);
    // A basic appointment's text starts with a dot.
    if (a.Basic) {
        text.prepend(QLatin1Char('.'));
    }
    text = JoinCellText(text, a.Info);
    const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources), a.Kennummer);

    // The print line is written before services and operator are appended, so it holds type, info
    // and resource names only.
    fill.print.startDay(w, a.Begin);
    w.PrintLines.set(fill.print.line, PrintTimeRange(a.Begin, a.End) + QStringLiteral("    ") +
                                          text + QLatin1Char(' ') + GetTerminResNames(last));
    ++fill.print.line;

    const WeekServices services = AppendResourcesAndServices(text, last);
    text += OperatorText(a.BearbeiterId);

    const QString followUp = FollowUpText(services.methodText, services.methodText, text);
    // Picks among the appointment's own colour, the type colour, the method colour and the
    // resource colour, in that order.
    const qint32 color = FirstValidColor(
        {a.FarbId, TypeColorId(a.Type), services.methodColorId, services.resColorId});

    for (const DaySlots& span : fill.daySlots(a)) {
        // Day 0 lands on the first column after the fixed columns.
        const int col = w.grid().fixedCols() + span.day;
        MarkColumnBooked(w, col, a.Type);
        writeBlock(w, personId, a, span, col, text, followUp, color);
    }
}

}  // namespace

void InitPatWeekTable(calendar::FrmTerminliste& w) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    const int dayCount = PersonWeekDayCount();
    w.PageStatusFilter = QStringLiteral("-1");
    // The mode is set before LayOutDayColumns runs its callback.
    calendar::gTableMode = calendar::kPersonWeekMode;
    LayOutDayColumns(w, dayCount, [&] {
        w.lbKalenderwoche->setVisible(false);
        w.btnShowAvailable->setVisible(false);

        refdata::SetDayRangeAllPages();
        w.SetTableInterval();
        w.ClearPageResourceColumns();
    });
}

void Fill_PatWeekTable(calendar::FrmTerminliste& w, qint32 Patient_Id) {
    // Ids below 1 and an empty resource table leave the grid untouched.
    if (Patient_Id < 1 || refdata::gResourceMax < 0) {
        return;
    }
    if (!DayColumnsFillable(w)) {
        return;
    }
    const QString name = core::GetPatName(Patient_Id);
    const int dayCount = PersonWeekDayCount();
    DayColumnsFill fill = ShownDaysFill(w);
    RunWeekFill(
        fill,
        {
            .begin = [&] { ShowDayColumnsPrintTitle(w, kPersonWeekPrintCapacity, name); },
            .writeHeaders = [&] { fill.writeHeaders(dayCount, 0); },
            .query =
                [&] {
                    return personWeekQuery(fill.firstDay, dayCount, Patient_Id, w.ShowBasicOnly);
                },
            .place =
                [&](const db::Recordset& row) { placePersonAppointment(fill, Patient_Id, row); },
            .end = {.restoreTopRow = false, .allViewOptionsOff = false},
        });
}

}  // namespace timeslot

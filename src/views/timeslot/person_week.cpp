#include "views/timeslot/person_week.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <optional>

#include "calendar/frm_terminliste.h"
#include "core/person_helpers.h"
#include "core/program_state.h"
#include "core/query_helpers.h"
#include "core/station_registration.h"
#include "core/termine_overlap.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "refdata/day_range.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/resource_week.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_grid.h"

namespace timeslot {

namespace {

constexpr int kPersonWeekTableMode = 11;
constexpr int kPrintCapacity = 1000;
constexpr int kTextWeekSchedule = 142;

QString personWeekQuery(calendar::FrmTerminliste& w, vb::OleDate first, int dayCount,
                        qint32 personId) {
    const vb::OleDate end = first + dayCount + 1;
    QString sql = QStringLiteral("SELECT * FROM Termine WHERE Datum_Ende > ") +
                  core::SQLDate(first) + QStringLiteral(" AND Datum_Beginn < ") +
                  core::SQLDate(end) + QStringLiteral(" AND ") +
                  core::TermineOverlapFilter(first, end) + QStringLiteral(" AND Patient_id = ") +
                  QString::number(personId);
    if (w.ShowBasicOnly) {
        sql += QStringLiteral(" AND Termine.Basic = -1");
    }
    sql += QStringLiteral(" AND Status_id <> ") + QString::number(refdata::gDayNoteStatusId);
    return sql + QStringLiteral(
                     " ORDER BY Datum_Beginn ASC, Datum_Ende DESC, "
                     "Datum_Bearbeitung ASC;");
}

struct PersonWeekFill {
    calendar::FrmTerminliste& w;
    ui::GridModel& grid;
    qint32 personId = 0;
    vb::OleDate firstDay = 0;
    int lastDay = 0;
    SlotRows rows;
    WeekPrintLines print = {};
};

// Writes one day range of an appointment as one block of cells: one text assignment,
// one colour assignment, then the first cell's full text and the cell map.
void writeBlock(PersonWeekFill& fill, const WeekAppointment& a, const DaySlots& span, int col,
                const QString& fullText, const QString& followUp, qint32 color) {
    calendar::FrmTerminliste& w = fill.w;
    ui::GridModel& grid = fill.grid;
    grid.setFillStyle(ui::flexFillRepeat);
    grid.setRow(span.firstRow);
    grid.setCol(col);
    grid.setRowSel(span.lastRow);
    grid.setColSel(col);
    if (core::gTableMergeRows) {
        grid.setText(fullText);
    } else {
        grid.setText(followUp);
        grid.setTextMatrix(span.firstRow, col, fullText);
    }
    if (w.ShowAvailable) {
        if (TypeWithoutPersons(a.Type)) {
            grid.setCellBackColor(w.ColorGrey);
        }
    } else {
        grid.setCellBackColor(color);
        SetCellFontStyle(grid, -1, col, static_cast<qint16>(a.Anwesend), color);
    }
    grid.setFillStyle(ui::flexFillSingle);
    grid.setRow(span.firstRow);
    for (int r = span.firstRow; r <= span.lastRow; ++r) {
        w.TableCells.at(r, col, 0) = a.Kennummer;
        w.TableCells.at(r, col, 1) = fill.personId;
        w.TableCells.at(r, col, 2) = a.Anwesend;
    }
}

void placeAppointment(PersonWeekFill& fill, const db::Recordset& row) {
    calendar::FrmTerminliste& w = fill.w;
    const WeekAppointment a = ReadWeekAppointment(row);

    QString text = TypeText(a.Type);
    if (a.Basic) {
        text.prepend(QLatin1Char('.'));
    }
    text = JoinCellText(text, a.Info);
    const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources));

    fill.print.startDay(w, a.Begin);
    w.PrintLines.set(fill.print.line, PrintTimeRange(a.Begin, a.End) + QStringLiteral("    ") +
                                          text + QLatin1Char(' ') + GetTerminResNames(last));
    ++fill.print.line;

    const WeekServices services = AppendResourcesAndServices(text, last);
    text += OperatorText(a.BearbeiterId);

    const QString followUp = FollowUpText(services.methodText, services.methodText, text);
    const qint32 color = FirstValidColor(
        {a.FarbId, TypeColorId(a.Type), services.methodColorId, services.resColorId});

    for (const DaySlots& span :
         AppointmentDaySlots(fill.rows, fill.firstDay, fill.lastDay, a.Begin, a.End)) {
        const int col = fill.grid.fixedCols() + span.day;
        MarkColumnBooked(w, col, a.Type);
        writeBlock(fill, a, span, col, text, followUp, color);
    }
}

}  // namespace

void InitPatWeekTable(calendar::FrmTerminliste& w) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    const int dayCount = PersonWeekDayCount();
    w.PageStatusFilter = QStringLiteral("-1");
    calendar::gTableMode = kPersonWeekTableMode;
    LayOutDayColumns(w, dayCount, [&] {
        w.lbKalenderwoche->setVisible(false);
        w.btnShowAvailable->setVisible(false);

        refdata::SetDayRangeAllPages();
        w.SetTableInterval();
        w.ClearPageResourceColumns();
    });
}

void Fill_PatWeekTable(calendar::FrmTerminliste& w, qint32 Patient_Id) {
    if (Patient_Id < 1 || refdata::gResourceMax < 0) {
        return;
    }
    if (!vb::IsDate(vb::Variant(w.tbFormDate->text()))) {
        ui::MsgBox(QString::fromLatin1(kEnterWeekStartDate), ui::vbInformation,
                   core::LoadText(kTextWeekSchedule));
        return;
    }
    ui::GridModel& grid = w.grid();
    if (grid.cols() < 2) {
        return;
    }

    w.PrintLines.recreate(kPrintCapacity + 1);
    ShowWeekPrintTitle(w, core::LoadText(kTextWeekSchedule) + QStringLiteral(" > ") +
                              w.tbFormDate->text() + QStringLiteral(" : ") +
                              core::GetPatName(Patient_Id));

    const int dayCount = PersonWeekDayCount();
    PersonWeekFill fill{w, grid, 0, 0, 0, SlotRows{}};
    fill.personId = Patient_Id;
    fill.firstDay = static_cast<vb::OleDate>(DaySerial(core::gCurrentDate));

    WeekGridScope scope(w, fill.print.line);
    PrepareWeekFill(w, std::nullopt);

    fill.lastDay = LastDayColumn(w, dayCount);
    WriteDayColumnHeaders(w, fill.firstDay, fill.lastDay, 0);
    fill.rows = GridSlotRows(w);

    const QString sql = personWeekQuery(w, fill.firstDay, dayCount, Patient_Id);
    if (!ReadWeekQuery(scope, sql,
                       {[&](const db::Recordset& row) { placeAppointment(fill, row); }})) {
        return;
    }
    FinishWeekFill(scope, {.restoreTopRow = false, .allViewOptionsOff = false});
}

}  // namespace timeslot

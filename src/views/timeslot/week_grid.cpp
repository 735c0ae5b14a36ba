/*
 * Implements the shared day-column steps of the week views. LayOutDayColumns builds the layout
 * inside a WeekGridScope, so the grid is drawn again and the window's events come back when it
 * returns. DayColumnsFill records firstDay and lastDay as it writes the headers, and daySlots
 * later maps each appointment with that same range. Header row 0 of the cell map holds each day
 * column's serial in layer 0 and its resource in layer 1. Layer 2 holds the booking mark, which
 * MarkColumnBooked sets while rows are placed and HideUnbookedColumns reads afterwards.
 */
#include "views/timeslot/week_grid.h"

#include <algorithm>
#include <cmath>

#include <QLineEdit>

#include "calendar/frm_terminliste.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/variant.h"
#include "refdata/reference_model.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/day_plan_layout.h"
#include "views/timeslot/resource_week.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"

namespace timeslot {

namespace {

constexpr int kTextWeekSchedule = 142;

}  // namespace

void LayOutDayColumns(calendar::FrmTerminliste& w, int dayCount,
                      const std::function<void()>& viewSteps) {
    WeekGridScope scope(w);
    ui::GridModel& grid = w.grid();
    StartWeekLayout(w);
    // The time column plus the days 0 to dayCount: with dayCount 6 the grid gets 8 columns, 7 of
    // them for days.
    grid.setCols(dayCount + 2);
    grid.setRows(kWeekHeaderRows + 1);
    grid.setFixedCols(1);
    grid.setFixedRows(kWeekHeaderRows);
    // The fixed column count is kept in the window's own field, narrowed to quint8.
    w.GridFixedCols = static_cast<quint8>(grid.fixedCols());

    grid.setTextMatrix(0, 0, core::LoadText(kTextCalendarWeek));
    grid.setTextMatrix(1, 0, QString());
    grid.setTextMatrix(2, 0, core::LoadText(kTextTime));

    w.ShowCalendarViewControls();
    viewSteps();
    Fill_TimeRows(w);

    // Redraw stays off while row 0 is merged and the cells are aligned; the scope draws the grid
    // again when it ends.
    grid.setRedraw(false);
    grid.setMergeRow(0, true);
    w.ResetCellAlignment(1);
}

bool DayColumnsFillable(calendar::FrmTerminliste& w) {
    if (!vb::IsDate(vb::Variant(w.FormDateText()))) {
        ui::MsgBox(QString::fromLatin1(kEnterWeekStartDate), ui::vbInformation,
                   core::LoadText(kTextWeekSchedule));
        return false;
    }
    // At least the time column and one day column.
    return w.grid().cols() >= 2;
}

void ShowDayColumnsPrintTitle(calendar::FrmTerminliste& w, int printCapacity, const QString& name) {
    w.PrintLines.recreate(printCapacity + 1);
    ShowWeekPrintTitle(w, core::LoadText(kTextWeekSchedule) + QStringLiteral(" > ") +
                              w.FormDateText() + QStringLiteral(" : ") + name);
}

DayColumnsFill ShownDaysFill(calendar::FrmTerminliste& w) {
    DayColumnsFill fill{{w}};
    fill.firstDay = static_cast<vb::OleDate>(DaySerial(core::gCurrentDate));
    return fill;
}

void DayColumnsFill::writeHeaders(int dayCount, qint32 resourceId) {
    // lastDay is stored here so that daySlots later cuts appointments to the same days the headers
    // got.
    lastDay = LastDayColumn(w, dayCount);
    WriteDayColumnHeaders(w, firstDay, lastDay, resourceId);
}

QList<DaySlots> DayColumnsFill::daySlots(const WeekAppointment& a) const {
    return AppointmentDaySlots(rows, firstDay, lastDay, a.Begin, a.End);
}

SlotRows GridSlotRows(calendar::FrmTerminliste& w) {
    SlotRows rows;
    rows.firstSlotRow = w.LayoutFixedRows;
    rows.rowCount = w.grid().rows();
    rows.dayStart = refdata::gDayStart;
    // A slot length of 0 or less falls back to 15 minutes, which keeps the division in
    // RestoreTopRowTime from dividing by zero.
    rows.slotMinutes = refdata::gSlotMinutes > 0 ? refdata::gSlotMinutes : 15;
    return rows;
}

int LastDayColumn(calendar::FrmTerminliste& w, int dayCount) {
    const ui::GridModel& grid = w.grid();
    // Days are counted from 0, hence the minus one: with 8 columns and 1 fixed, at most day 6; a
    // grid with fewer columns shortens the range below dayCount.
    return std::min(dayCount, grid.cols() - grid.fixedCols() - 1);
}

int ShownColumnWidth(const calendar::FrmTerminliste& w) {
    return w.StdColWidth > 0 ? w.StdColWidth : -1;
}

void SetCellBackColor(ui::GridModel& grid, int row, int col, qint32 color) {
    // Single fill style, so the colour goes to the one current cell set below and not to a
    // selected range.
    grid.setFillStyle(ui::flexFillSingle);
    grid.setRow(row);
    grid.setCol(col);
    grid.setCellBackColor(color);
}

void WriteDayColumnHeaders(calendar::FrmTerminliste& w, vb::OleDate firstDay, int lastDay,
                           qint32 resourceId) {
    ui::GridModel& grid = w.grid();
    const qint64 first = DaySerial(firstDay);
    for (int d = 0; d <= lastDay; ++d) {
        const int col = d + grid.fixedCols();
        const vb::OleDate day = static_cast<vb::OleDate>(first + d);
        const qint32 serial = static_cast<qint32>(first + d);
        w.TableCells.at(0, col, 0) = serial;
        w.TableCells.at(0, col, 1) = resourceId;
        grid.setTextMatrix(0, col, QString::number(GetKalenderwoche(day)));
        grid.setTextMatrix(1, col, WeekdayShortText(day));
        grid.setTextMatrix(2, col, DayColumnDateText(day));
        grid.setColData(col, serial);
        const bool worked = IsWorkedWeekday(day);
        // Columns of unworked weekdays get width 0 but stay in the grid, so column index minus
        // fixedCols stays the day offset.
        grid.setColWidth(col, worked ? ShownColumnWidth(w) : 0);
        if (worked && IsWeekend(day)) {
            SetCellBackColor(grid, 1, col, kFullHourColor);
        }
    }
}

void HideUnbookedColumns(calendar::FrmTerminliste& w) {
    ui::GridModel& grid = w.grid();
    for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
        // Columns beyond the cell map's width stay shown, and so does any column whose layer 2 is
        // not 0.
        if (c < w.TableCells.colCount() && w.TableCells.value(0, c, 2) == 0) {
            grid.setColWidth(c, 0);
        }
    }
}

void RestoreTopRowTime(calendar::FrmTerminliste& w) {
    vb::OleDate time = 0;
    // An empty or unparsable TopRowTime leaves the scroll position as it is.
    if (w.TopRowTime.trimmed().isEmpty() || !vb::parseDateText(w.TopRowTime, time)) {
        return;
    }
    ui::GridModel& grid = w.grid();
    const SlotRows rows = GridSlotRows(w);
    // The nearest row, halves to the even one.
    const double slotCount = static_cast<double>(MinutesFromDayStart(rows.dayStart, time)) /
                             static_cast<double>(rows.slotMinutes);
    // With 10-minute slots, 25 minutes after the day start gives 2.5 and 15 minutes gives 1.5, so
    // both land on the second slot row after LayoutFixedRows.
    const int row = w.LayoutFixedRows + static_cast<int>(std::nearbyint(slotCount));
    // A time before the day start or past the last slot gives a row outside this range, and the
    // grid is not scrolled.
    if (row >= grid.fixedRows() && row < grid.rows()) {
        grid.setTopRow(row);
    }
}

void MarkColumnBooked(calendar::FrmTerminliste& w, int col, qint16 type) {
    // With hiding off, nothing is marked; appointments of the gXXXStatusId type never mark, so a
    // column holding only those is hidden.
    if (core::gHide_XXXXX_Cols && type != refdata::gXXXStatusId) {
        w.TableCells.at(0, col, 2) = kColumnBooked;
    }
}

}  // namespace timeslot

/*
 * Lays out and fills the rough list. Init builds three fixed columns (week, weekday, date) and one
 * column per resource, and stores each resource's column in gResources[id].GridCol. Fill then adds
 * one row per day of the page's period through ReadFirstFill and writes every appointment into the
 * cells of each day it covers, in the columns of its resources. A refill depends on the columns
 * that Init recorded, so Init must run first for the current page.
 */
#include "views/overview/rough_list.h"

#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "refdata/colors.h"
#include "refdata/day_range.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/overview/rough_appointment.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_query.h"

namespace overview {

namespace {

constexpr int kRoughListFixedCols = 3;

// Sets the column's header to the resource's name and its column data to the resource id, which
// the fill copies into value 1 of row 0 of TableCells. The header cell takes the resource's colour
// when that colour is valid, and c moves on to the next free column.
void addResourceColumn(calendar::FrmTerminliste& w, int& c, int id) {
    ui::GridModel& g = w.grid();
    refdata::ResourceRec& res = refdata::gResources[id];
    g.setTextMatrix(0, c, res.Name);
    g.setColData(c, id);
    res.GridCol = static_cast<qint16>(c);
    g.setColWidth(c, DataColumnWidth(w));
    if (refdata::IsValidColorID(res.ColorId)) {
        g.setRow(0);
        g.setCol(c);
        g.setCellBackColor(refdata::GetColorValue(res.ColorId));
    }
    ++c;
}

}  // namespace

void InitGrobListeTable(calendar::FrmTerminliste& w) {
    // Without any resource the grid is left as it is.
    if (refdata::gResourceMax < 0) {
        return;
    }
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    calendar::gTableMode = calendar::kRoughListMode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    // c is declared outside the scope block so that the check for an empty layout can run after
    // the scope has ended.
    int c = kRoughListFixedCols;
    {
        OverviewScope scope(w);
        w.HasTimeRows = false;
        w.ShowCalendarViewControls();
        w.lbKalenderwoche->hide();
        refdata::SetDayRangeAllPages();
        w.btnShowAvailable->hide();

        ui::GridModel& g = w.grid();
        g.setBackColor(0xFFFFFF);
        g.setGridColor(0xC0C0C0);
        w.LayoutFixedRows = 1;
        w.LayoutFixedCols = kRoughListFixedCols;
        g.setFixedCols(0);
        g.setCols(kRoughListFixedCols + refdata::gResourceMax + 5);
        g.setRows(2);
        g.setFixedRows(1);
        w.ClearPageResourceColumns();
        w.ResetTableCells();
        g.setTextMatrix(0, 0, core::LoadText(296));
        g.setTextMatrix(0, 2, core::LoadText(283));
        // A page with a resource list gets its listed resources in list order. Otherwise every
        // defined resource of type 0 or 2 gets a column, in id order from 0 to gResourceMax
        // inclusive.
        if (!page.Resources.isEmpty()) {
            for (int id : PageResourceIds(page.Resources)) {
                addResourceColumn(w, c, id);
            }
        } else {
            for (int id = 0; id <= refdata::gResourceMax; ++id) {
                const refdata::ResourceRec& res = refdata::gResources[id];
                if (res.Defined != refdata::kFalse && (res.Type == 0 || res.Type == 2)) {
                    addResourceColumn(w, c, id);
                }
            }
        }
        g.setCols(c);
        // Only a grid with resource columns takes the page's day start, day end and slot length
        // into the globals and is fitted to the form. Without resource columns the grid is cut
        // back to its header row.
        if (c > kRoughListFixedCols) {
            g.setFixedCols(kRoughListFixedCols);
            w.GridFixedCols = kRoughListFixedCols;
            g.setMergeCol(0, true);
            refdata::gDayStart = page.ZeitBeginn;
            refdata::gDayEnd = page.ZeitEnde;
            refdata::gSlotMinutes = page.TableTimeDiff;
            w.SetTableInterval();
            timeslot::FitTableToForm(w);
        } else {
            g.setRows(1);
        }
    }
    // Text 411 with "%s" replaced by the page's name, under title 410: the page gave no resource
    // column.
    if (c == kRoughListFixedCols) {
        ui::MsgBox(core::LoadText(411, {QStringLiteral("%s"), page.Name}), ui::vbExclamation,
                   core::LoadText(410));
    }
}

void Fill_GrobListeTable(calendar::FrmTerminliste& w) {
    ui::GridModel& g = w.grid();
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    // A negative DisplayDays counts as 0 days, which gives no day rows.
    const int days = std::max<int>(0, page.DisplayDays);
    const vb::OleDate first = core::gCurrentDate;
    const QString sql =
        timeslot::WeekAppointmentSelect() + RoughPeriodConditions(page, first, first + days, true) +
        timeslot::GetPageResourcesFilter() + QStringLiteral(" ORDER BY Datum_Beginn ASC;");
    // print, scope and rs are declared before fill, so they still exist when fill's destructor
    // runs the finish step that uses them.
    RoughPrintLines print;
    OverviewScope scope(w);
    db::Recordset rs;
    ReadFirstFill fill(
        w, scope,
        {.view = sql,
         .begin =
             [&] {
                 w.PrintLines.recreate(kPrintCapacity);
                 w.PageStatusFilter = page.pg_apptype_filter;
                 g.setRows(w.LayoutFixedRows);
                 w.PrintTitle = w.TabStrip1->tabText(w.TabStrip1->currentIndex()) +
                                QStringLiteral(" ab ") + w.FormDateText();
                 w.SetFormCaption(w.PrintTitle);
                 w.PrintLines.set(0, w.PrintTitle);
                 timeslot::SetTableMergeMode(w, false);

                 // One TableCells row for the header plus one per day, matching the grid rows that
                 // addItem adds below the single fixed row.
                 w.TableCells.recreate(days + 1, g.cols());
                 for (int c = kRoughListFixedCols; c < g.cols(); ++c) {
                     w.TableCells.at(0, c, 1) = g.colData(c);
                 }
                 // Each day becomes a row whose week number, weekday and date are separated by
                 // tabs and fall into the three fixed columns. The row's value 0 in column 0 keeps
                 // the whole day. A day that is not worked is tested first, so a closed weekend
                 // day gets the closed colour and not the weekend colour.
                 for (int d = 0; d < days; ++d) {
                     const vb::OleDate day = first + d;
                     g.addItem(QString::number(timeslot::GetKalenderwoche(day)) +
                               QLatin1Char('\t') + timeslot::WeekdayShortText(day) +
                               QLatin1Char('\t') + DateText(day));
                     w.TableCells.at(1 + d, 0, 0) = static_cast<qint32>(DayOf(day));
                     if (!timeslot::IsWorkedWeekday(day)) {
                         timeslot::ColorTableRow(g, 1 + d, kClosedDayColor, 1);
                     } else if (timeslot::IsWeekend(day)) {
                         timeslot::ColorTableRow(g, 1 + d, kWeekendColor, 1);
                     }
                 }
             },
         .read = [&] { rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly); },
         .finish =
             [&] {
                 // The finish step runs on every way out of a begun fill, including after a failed
                 // row inside the loop below. It restores the merge mode of the preferences, which
                 // begin switched off, and cuts the print lines to the ones written.
                 w.StatusBar1->showMessage(core::LoadText(406));
                 timeslot::SetTableMergeMode(w, core::gTableMergeRows);
                 // The layout fitted the columns before there were days: the week, weekday
                 // and date columns widen to the days' texts now, and the resource columns
                 // share the rest.
                 timeslot::FitTableToForm(w);
                 w.AutosizeTableRows(w.LayoutFixedRows, g.rows() - 1);
                 w.ResetCellAlignment(0);
                 w.PrintLines.cut(print.line);
             }});
    // False: the failure was already told and nothing is written.
    if (!fill.readThenBegin()) {
        return;
    }
    try {
        for (; !rs.eof(); rs.moveNext()) {
            RoughAppointment r = ReadRoughAppointment(rs, true);
            // The print line is added before the operator's text is appended, so the print lines
            // never carry it.
            print.add(w, r);
            r.text += timeslot::OperatorText(r.a.BearbeiterId);
            // An appointment with no text at all shows "?" so that its cells are not left blank.
            if (r.text.isEmpty()) {
                r.text = QStringLiteral("?");
            }
            // Days after the first show either the text again after "=  " (when
            // gFillSubsequentCelldetails is nonzero) or only the mark "    ||".
            const QString followUp = core::gFillSubsequentCelldetails != 0
                                         ? QStringLiteral("=  ") + r.text
                                         : QStringLiteral("    ||");
            // Appointments of the day-note type never show a start time.
            const bool dayNote = r.a.Type == refdata::gDayNoteStatusId;
            // Row = 1 + days since first, kept between row 1 and the last grid row. With first on
            // day 100, an appointment from day 98 to day 110 and 7 days shown (rows 1–7), firstRow
            // is max(1, -1) = 1 and lastRow is min(7, 11) = 7.
            const int firstRow = std::max<qint64>(1, 1 + DayOf(r.a.Begin) - DayOf(first));
            const int lastRow =
                static_cast<int>(std::min<qint64>(g.rows() - 1, 1 + DayOf(r.a.End) - DayOf(first)));
            RoughCellColor color(r);
            for (int row = firstRow; row <= lastRow; ++row) {
                const bool firstDay = row == firstRow;
                // With gTableMergeRows every covered day gets the full text and the start time, so
                // the cells of consecutive days hold identical text.
                const QString text = firstDay || core::gTableMergeRows ? r.text : followUp;
                const bool withTime = !dayNote && (firstDay || core::gTableMergeRows);
                // Walks the resource-list entries that ReadRoughAppointment parsed. Entries of
                // kind above 3, entries marked invalid and ids outside gResources are skipped.
                for (int i = 0; i <= r.last; ++i) {
                    const refdata::ResListEntry& e = refdata::gResList[static_cast<size_t>(i)];
                    if (e[refdata::kResKind] > 3 ||
                        e[refdata::kResMark] == refdata::kInvalidEntry ||
                        !IsResourceIndex(e[refdata::kResId])) {
                        continue;
                    }
                    // GridCol holds the column that addResourceColumn gave. A value of 0 or less
                    // means the resource has no column in this view.
                    const int c = refdata::gResources[e[refdata::kResId]].GridCol;
                    if (c <= 0) {
                        continue;
                    }
                    // Called once per written cell, so a plain-coloured appointment carries the
                    // colour of its last coloured resource into the later cells.
                    const qint32 back = color.next(e[refdata::kResId]);
                    QString cell = g.textMatrix(row, c);
                    // Several appointments on one day and resource stack in one cell, each on its
                    // own line. The cell map then keeps the number of the last one written.
                    if (!cell.isEmpty()) {
                        cell += QStringLiteral("\r\n");
                    }
                    cell += withTime ? TimeText(r.a.Begin) + QLatin1Char(' ') + text : text;
                    g.setTextMatrix(row, c, cell);
                    w.TableCells.at(row, c, 0) = r.a.Kennummer;
                    timeslot::SetCellColors(g, row, c, back, -1, 0);
                    timeslot::SetCellFontStyle(g, row, c, static_cast<qint16>(r.a.Anwesend), back);
                }
            }
        }
    } catch (const std::exception& e) {
        // A failed row stops the loop; the rows already written stay, and fill's finish step still
        // runs when the function returns.
        timeslot::ShowFillScheduleError(QString::fromUtf8(e.what()));
    }
}

}  // namespace overview

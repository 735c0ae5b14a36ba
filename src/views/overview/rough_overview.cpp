/*
 * Lays out and fills the rough overview: three header rows (week, weekday, date), then one row per
 * resource, with column 0 for names and columns 1 onward for the days from the current date. Init
 * records each resource's row in gResources[id].GridCol. Fill reads the page's appointments
 * through ReadFirstFill, writes the day headers in its begin step, and stacks each appointment's
 * line into StackedCells for every covered day and resource row. The stacked cells go into the
 * grid once, on leaving the loop.
 */
#include "views/overview/rough_overview.h"

#include <QLabel>
#include <QLineEdit>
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
#include "platform/vb/date_parse.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/overview/rough_appointment.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_query.h"

namespace overview {

namespace {

constexpr int kHeaderRows = 3;

// Here GridCol holds the grid row of the resource, and the row data holds its id. Names are
// coloured only when colored is set, which is the case when every defined resource is listed.
void addResourceRow(calendar::FrmTerminliste& w, int& r, int id, bool colored) {
    ui::GridModel& g = w.grid();
    refdata::ResourceRec& res = refdata::gResources[id];
    res.GridCol = static_cast<qint16>(r);
    g.setRowData(r, id);
    g.setTextMatrix(r, 0, res.Name);
    if (colored && refdata::IsValidColorID(res.ColorId)) {
        g.setRow(r);
        g.setCol(0);
        g.setCellBackColor(refdata::GetColorValue(res.ColorId));
    }
    ++r;
}

}  // namespace

void InitCoarseTable(calendar::FrmTerminliste& w) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    calendar::gTableMode = calendar::kRoughOverviewMode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    OverviewScope scope(w);
    ui::GridModel& g = w.grid();
    g.setBackColor(0xFFFFFF);
    g.setGridColor(0xC0C0C0);
    g.setMergeCells(ui::flexMergeNever);
    w.HasTimeRows = false;
    w.LayoutFixedRows = kHeaderRows;
    w.LayoutFixedCols = 1;
    g.setRows(1);
    g.setFixedRows(0);
    g.setFixedCols(0);
    g.setCols(std::max<int>(0, page.DisplayDays) + 2);
    g.setRows(kHeaderRows + refdata::gResourceMax + 1);
    g.setFixedRows(kHeaderRows);
    w.ClearTableWithPictures();
    w.ClearPageResourceColumns();
    g.setTextMatrix(0, 0, core::LoadText(296));
    g.setTextMatrix(2, 0, core::LoadText(219));
    int r = kHeaderRows;
    // A page resource list of at least two characters gives its resources in list order. A shorter
    // one lists every defined resource, grouped by type 0 to 3 and by id within each type.
    if (page.Resources.size() >= 2) {
        for (int id : PageResourceIds(page.Resources)) {
            addResourceRow(w, r, id, false);
        }
    } else {
        for (int type = 0; type <= 3; ++type) {
            for (int id = 0; id <= refdata::gResourceMax; ++id) {
                const refdata::ResourceRec& res = refdata::gResources[id];
                if (res.Defined != refdata::kFalse && res.Type == type) {
                    addResourceRow(w, r, id, true);
                }
            }
        }
    }
    // Listing all resources with none defined cuts the grid to one row, so Fill_CoarseTable, which
    // needs two rows, does nothing. A page list that yields no resource keeps the three header
    // rows.
    g.setRows(r == kHeaderRows && page.Resources.size() < 2 ? 1 : r);
    g.setFixedCols(1);
    w.GridFixedCols = 1;
    timeslot::SetTableMergeMode(w, false);
    w.ShowCalendarViewControls();
    w.lbKalenderwoche->hide();
    w.btnShowAvailable->hide();
    w.ResetCellAlignment(0);
    g.setMergeRow(0, true);
    g.setMergeRow(1, true);
}

void Fill_CoarseTable(calendar::FrmTerminliste& w) {
    ui::GridModel& g = w.grid();
    // Nothing is read without resources, when the form's date text is not a date, or when Init
    // left only one row.
    if (refdata::gResourceMax < 0 || !vb::IsDate(vb::Variant(w.FormDateText())) || g.rows() < 2) {
        return;
    }
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    const int days = std::max<int>(0, page.DisplayDays);
    const vb::OleDate first = core::gCurrentDate;
    // The end is first + days + 1 because the header loop writes days + 1 columns (j from 0 to
    // days).
    QString sql = timeslot::WeekAppointmentSelect() +
                  RoughPeriodConditions(page, first, first + days + 1, false);
    // Only appointments whose Basic flag is -1.
    if (w.ShowBasicOnly) {
        sql += QStringLiteral(" AND Termine.Basic = -1");
    }
    // Without a type filter, day notes are left out; with one, the filter alone decides, so it can
    // take day notes in.
    const QString typeFilter = TypeFilterClause(page.pg_apptype_filter);
    sql += typeFilter.isEmpty()
               ? QStringLiteral(" AND Status_id <> ") + QString::number(refdata::gDayNoteStatusId)
               : typeFilter;
    sql += timeslot::GetPageResourcesFilter() +
           QStringLiteral(" ORDER BY Datum_Beginn ASC, Datum_Ende DESC, Datum_Bearbeitung ASC;");
    RoughPrintLines print;
    OverviewScope scope(w);
    db::Recordset rs;
    ReadFirstFill fill(
        w, scope,
        {.view = sql,
         .begin =
             [&] {
                 w.PrintLines.recreate(kPrintCapacity);
                 QString title = core::LoadText(397) + QStringLiteral(" > ") + w.FormDateText();
                 w.PrintTitle = w.AddViewOptionsCaption(title);
                 w.SetFormCaption(w.PrintTitle);
                 w.PrintLines.set(0, w.PrintTitle);
                 w.PageStatusFilter = page.pg_apptype_filter;
                 timeslot::SetTableMergeMode(w, false);
                 g.setBackColor(0xFFFFFF);
                 g.setGridColor(0xC0C0C0);
                 // Search highlighting is tested after availability, so it sets the colours when
                 // both flags are on. The finish step clears both flags, so they hold for this one
                 // fill.
                 if (w.ShowAvailable) {
                     g.setBackColor(w.ColorHighlight);
                     g.setGridColor(0xFFFFFF);
                 }
                 if (w.ShowSearchedResources) {
                     g.setBackColor(w.ColorGrey);
                     g.setGridColor(0xFFFFFF);
                 }
                 w.ClearTableBody();
                 // Value 1 in column 0 of each row keeps the grid's row data, which is the
                 // resource id on the resource rows.
                 w.TableCells.recreate(g.rows(), g.cols());
                 for (int r = 0; r < g.rows(); ++r) {
                     w.TableCells.at(r, 0, 1) = g.rowData(r);
                 }
                 w.ResetTableCells();
                 // Column c = fixed column + j shows day first + j. The bound on g.cols() stops
                 // the loop if the grid has fewer day columns than days + 1.
                 for (int j = 0; j <= days && g.fixedCols() + j < g.cols(); ++j) {
                     const int c = g.fixedCols() + j;
                     const vb::OleDate day = first + j;
                     w.TableCells.at(0, c, 0) = static_cast<qint32>(DayOf(day));
                     g.setTextMatrix(0, c, QString::number(timeslot::GetKalenderwoche(day)));
                     // As the weeks of one resource and of one person write them: FitTableToForm
                     // shortens the names and breaks the dates where the columns are too narrow.
                     g.setTextMatrix(1, c, timeslot::WeekdayShortText(day));
                     g.setTextMatrix(2, c, timeslot::DayColumnDateText(day));
                     // The width is set before the closed-day test, which then sets it to 0 to
                     // hide the day. setRow(1) makes the colour below apply to the weekday header
                     // cell only, with 0 as its colour on ordinary days.
                     g.setColWidth(c, DataColumnWidth(w));
                     g.setRow(1);
                     g.setCol(c);
                     if (!timeslot::IsWorkedWeekday(day)) {
                         g.setColWidth(c, 0);
                     } else if (timeslot::IsWeekend(day)) {
                         g.setCellBackColor(kWeekendColor);
                     } else {
                         g.setCellBackColor(0);
                     }
                 }
             },
         .read = [&] { rs = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly); },
         .finish =
             [&] {
                 timeslot::FitTableToForm(w);
                 g.setMergeCells(ui::flexMergeRestrictRows);
                 // Resource rows merge as the preferences say.
                 for (int r = kHeaderRows; r < g.rows(); ++r) {
                     g.setMergeRow(r, core::gTableMergeRows);
                 }
                 w.AutosizeTableRows(w.LayoutFixedRows, g.rows() - 1);
                 w.ShowCollisions = false;
                 w.ShowAvailable = false;
                 w.ShowSearchedResources = false;
                 w.ShowBasicOnly = false;
                 w.PrintLines.cut(print.line);
             }});
    if (!fill.readThenBegin()) {
        return;
    }
    try {
        // Presumably the cell colours set while writing then reach one cell each.
        g.setFillStyle(ui::flexFillSingle);
        // cells is declared before written, so it still exists when written's destructor calls
        // write(). That destructor runs on every way out of the try block, a throw included,
        // before the catch writes its message.
        StackedCells cells(w, true);
        ui::ScopeExit written([&] { cells.write(); });
        for (; !rs.eof(); rs.moveNext()) {
            const RoughAppointment r =
                ReadRoughAppointment(rs, core::gAppointmentinfo_im_Tagesplan);
            w.TableCells.keepStamp(r.a.Kennummer, timeslot::ReadEditStamp(rs));
            print.add(w, r);
            // Column = fixed columns + days since first, kept between the first day column and
            // column fixed + days. With first on day 100 and 7 days, an appointment from day 98 to
            // day 103 covers columns 1 to 4.
            const int firstCol = g.fixedCols() + static_cast<int>(std::max<qint64>(
                                                     0, DayOf(r.a.Begin) - DayOf(first)));
            const int lastCol = g.fixedCols() + static_cast<int>(std::min<qint64>(
                                                    days, DayOf(r.a.End) - DayOf(first)));
            RoughCellColor color(r);
            for (int i = 0; i <= r.last; ++i) {
                const refdata::ResListEntry& e = refdata::gResList[static_cast<size_t>(i)];
                if (e[refdata::kResKind] > 3 || e[refdata::kResMark] == refdata::kInvalidEntry ||
                    !IsResourceIndex(e[refdata::kResId])) {
                    continue;
                }
                // The colour is taken before the row test, so a resource without a row in this
                // view still passes its colour on to the next one.
                const qint32 back = color.next(e[refdata::kResId]);
                const int row = refdata::gResources[e[refdata::kResId]].GridCol;
                // GridCol holds the row that addResourceRow gave. A value of 0 or less, or one
                // past the grid, means the resource has no row here.
                if (row <= 0 || row >= g.rows()) {
                    continue;
                }
                for (int c = firstCol; c <= lastCol && c < g.cols(); ++c) {
                    // Only the first covered day shows the start time, unless gTableMergeRows puts
                    // the same text, time included, in every column.
                    const bool withTime = c == firstCol || core::gTableMergeRows;
                    cells.append(
                        row, c, withTime ? TimeText(r.a.Begin) + QLatin1Char(' ') + r.text : r.text,
                        r.a, back);
                }
            }
        }
    } catch (const std::exception& e) {
        timeslot::ShowFillScheduleError(QString::fromUtf8(e.what()));
    }
}

}  // namespace overview

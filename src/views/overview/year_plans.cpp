/*
 * Lays out and fills the two year plans in the calendar window's grid, with one cell per day. A
 * PlanShape gives each plan its mode, grid size, first day, day count, the mapping from a day's
 * offset to its cell and the text each cell starts with. layOut builds either plan's headers and
 * takes the page's resource into the window, and pageConditions turns that resource and the page's
 * filters into the read's conditions. fill then resets the grid, reads the appointments and writes
 * each day that has any. Layout must come first, since fill does nothing while the grid has fewer
 * than two columns.
 */
#include "views/overview/year_plans.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <functional>
#include <vector>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/overview/rough_appointment.h"
#include "views/overview/year_person_texts.h"
#include "views/overview/year_plan_lines.h"
#include "views/overview/year_plan_rows.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/resource_picker.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"

namespace overview {

namespace {

// Fifty-two weeks are 364 days, so the plan by weeks shows one day short of a year from its
// Monday, under one header row.
constexpr int kWeeks = 52;

// Where a day of a plan goes.
struct DayCell {
    int row = 0;
    int col = 0;
};

// One year plan: mode goes to calendar::gTableMode, rows and cols size the grid, first and days
// give the shown days, cellOf maps a day's offset from first to its cell, and firstLine gives the
// text a day cell starts with.
struct PlanShape {
    int mode = 0;
    int rows = 0;
    int cols = 0;
    vb::OleDate first = 0;
    int days = 0;
    std::function<DayCell(int offset)> cellOf;
    std::function<QString(vb::OleDate day)> firstLine;
};

// The Monday on or before date, with its time kept. Weekday counts Sunday as 1, so (weekday + 5) %
// 7 is the number of days since Monday: a Wednesday (4) gives 2 and a Sunday (1) gives 6.
vb::OleDate weekStart(vb::OleDate date) {
    const int weekday = vb::Weekday(date);
    return date - (weekday + 5) % 7;
}

PlanShape weeksShape() {
    PlanShape s;
    s.mode = calendar::kYearWeeksMode;
    s.rows = kWeeks + 1;
    s.cols = 8;
    s.first = static_cast<vb::OleDate>(DayOf(weekStart(core::gCurrentDate)));
    s.days = kWeeks * 7;
    // Offset 10 lands in row 2, column 4, the second week's Thursday, since layOut puts Monday in
    // column 1.
    s.cellOf = [](int offset) { return DayCell{1 + offset / 7, 1 + offset % 7}; };
    s.firstLine = [](vb::OleDate day) {
        return timeslot::DayMonthText(day) + QStringLiteral("   ");
    };
    return s;
}

PlanShape monthsShape() {
    PlanShape s;
    s.mode = calendar::kYearMonthsMode;
    s.rows = 32;
    s.cols = 13;
    s.first = vb::DateSerial(vb::Year(core::gCurrentDate), 1, 1);
    s.days = YearPlanDays(s.first);
    const vb::OleDate first = s.first;
    s.cellOf = [first](int offset) {
        const vb::OleDate day = first + offset;
        // The row is the day of the month and the column the month, so offset 40 is the tenth of
        // February in row 10, column 2. Cells of days a month lacks, such as the thirtieth of
        // February, are never written.
        return DayCell{vb::Day(day), vb::Month(day)};
    };
    s.firstLine = [](vb::OleDate day) {
        return timeslot::WeekdayShortText(day) + QStringLiteral("   ");
    };
    return s;
}

void layOut(calendar::FrmTerminliste& w, int mode) {
    calendar::gTableMode = mode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    // A page without resources gives SelectedResource -2, which pageConditions and fill treat as
    // no resource: no resource clause and no GridCol.
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    // The id of the page's first token ("D12;..." gives 12).
    w.SelectedResource =
        page.Resources.isEmpty() ? -2 : static_cast<qint16>(vb::Val(page.Resources.mid(1)));
    {
        OverviewScope scope(w);
        ui::GridModel& g = w.grid();
        g.setBackColor(0xFFFFFF);
        g.setGridColor(0xC0C0C0);
        g.setMergeCells(ui::flexMergeNever);
        w.HasTimeRows = false;
        w.LayoutFixedRows = 1;
        w.LayoutFixedCols = 1;
        g.setFixedCols(0);
        g.setCols(mode == calendar::kYearWeeksMode ? 8 : 13);
        g.setRows(0);
        g.setRows(mode == calendar::kYearWeeksMode ? kWeeks + 1 : 32);
        g.setFixedRows(1);
        w.ClearTableWithPictures();
        // The corner cell holds text 296 above the week numbers in the plan by weeks and stays
        // empty in the plan by months.
        g.setTextMatrix(0, 0, mode == calendar::kYearWeeksMode ? core::LoadText(296) : QString());
        g.setFixedCols(1);
        if (mode == calendar::kYearWeeksMode) {
            for (int wd = 1; wd <= 7; ++wd) {
                // Weekday 1 is Sunday: c puts Monday (2) in column 1 and Sunday in column 7,
                // matching weeksShape's cellOf.
                const int c = (wd + 5) % 7 + 1;
                g.setColWidth(c, DataColumnWidth(w));
                g.setTextMatrix(0, c, refdata::gWeekdays.value(wd).LongName);
                g.setRow(0);
                g.setCol(c);
                if (refdata::gWeekdays.value(wd).Enabled != refdata::kTrue) {
                    g.setCellBackColor(kClosedDayColor);
                } else if (wd == 1 || wd == 7) {
                    g.setCellBackColor(kWeekendColor);
                } else {
                    g.setCellBackColor(0);
                }
            }
        } else {
            for (int m = 1; m <= 12; ++m) {
                g.setColWidth(m, DataColumnWidth(w));
                // Any year would do, since only the month's name is taken from the formatted first
                // of month m.
                g.setTextMatrix(0, m,
                                vb::Format(vb::Variant::fromDate(vb::DateSerial(2000, m, 1)),
                                           QStringLiteral("mmmm")));
            }
            for (int d = 1; d <= 31; ++d) {
                g.setTextMatrix(d, 0, QString::number(d) + QLatin1Char('.'));
            }
        }
        timeslot::SetTableMergeMode(w, false);
        w.ShowCalendarViewControls();
        w.lbKalenderwoche->hide();
        timeslot::Fill_ListResources(w, -1, true, w.CurrentPageId, false);
        w.listResources->show();
        w.lblTagesnotiz->show();
        w.lbTagesnotizCaption->show();
        w.btnShowAvailable->hide();
        w.btnDateCount[0]->hide();
        w.btnDateCount[1]->hide();
        timeslot::FitTableToForm(w);
        w.ResetCellAlignment(0);
    }
}

// The conditions of the page on the appointments of a plan besides their time.
QString pageConditions(const calendar::FrmTerminliste& w) {
    const refdata::PageRec page = refdata::gPages.value(w.CurrentPageId);
    QString conditions;
    // Uses Jet's * wildcard: for SelectedResource 12 the clause is " AND (Resources LIKE
    // '*D12;*')", which matches any resource list holding the token D12;.
    if (w.SelectedResource >= 0) {
        conditions += QStringLiteral(" AND (Resources LIKE '*D") +
                      QString::number(w.SelectedResource) + QStringLiteral(";*')");
    }
    conditions += MinDurationClause(page.pg_min_duration_filter);
    // Day notes are left out only when a resource is chosen; the -2 of a page without resources
    // adds neither clause.
    if (w.SelectedResource >= 0) {
        conditions +=
            QStringLiteral(" AND Status_id <> ") + QString::number(refdata::gDayNoteStatusId);
    }
    return conditions + TypeFilterClause(page.pg_apptype_filter);
}

void fill(calendar::FrmTerminliste& w, const PlanShape& shape) {
    ui::GridModel& g = w.grid();
    // With no resources, or with a grid that InitYearTableWeeks or InitYearTableMonths has not yet
    // laid out, the grid is left as it is.
    if (refdata::gResourceMax < 0 || g.cols() < 2) {
        return;
    }
    if (!vb::IsDate(vb::Variant(w.FormDateText()))) {
        ui::MsgBox(QStringLiteral("Please enter the start date for the year schedule"),
                   ui::vbInformation, core::LoadText(398));
        return;
    }
    const QString conditions = pageConditions(w);
    const QString view = conditions + QStringLiteral("\n%1 %2").arg(shape.first).arg(shape.days);
    OverviewScope scope(w);
    std::vector<QString> firstLines;
    YearAppointments year;
    ReadFirstFill fill(
        w, scope,
        {.view = view,
         .begin =
             [&] {
                 w.PrintTitle = core::LoadText(398) + QStringLiteral(" > ") + DateText(shape.first);
                 w.SetFormCaption(w.PrintTitle);
                 // The plans write no lines of their own: a print or mail holds their title alone.
                 w.PrintLines.recreate(1);
                 w.PrintLines.set(0, w.PrintTitle);
                 w.SelectListResource(w.SelectedResource);
                 w.ClearPageResourceColumns();
                 // The range check keeps -2 and any id above gResourceMax from indexing
                 // gResources.
                 if (w.SelectedResource >= 0 && w.SelectedResource <= refdata::gResourceMax) {
                     refdata::gResources[w.SelectedResource].GridCol = 1;
                 }
                 w.PageStatusFilter = refdata::gPages.value(w.CurrentPageId).pg_apptype_filter;

                 timeslot::SetTableMergeMode(w, false);
                 g.setBackColor(0xFFFFFF);
                 g.setGridColor(0xC0C0C0);
                 w.ClearTableBody();
                 w.TableCells.recreate(g.rows(), g.cols());
                 if (shape.mode == calendar::kYearWeeksMode) {
                     for (int k = 0; k < kWeeks; ++k) {
                         const vb::OleDate monday = shape.first + 7 * k;
                         g.setTextMatrix(k + 1, 0,
                                         QString::number(timeslot::GetKalenderwoche(monday)));
                         g.setRowData(k + 1, static_cast<qint32>(monday));
                     }
                 }
                 // firstLines[d] is the opening text of day d. ComposeYearDays takes the list in
                 // the same day order, so its index must match the offset.
                 firstLines.reserve(static_cast<size_t>(shape.days));
                 for (int d = 0; d < shape.days; ++d) {
                     const DayCell cell = shape.cellOf(d);
                     firstLines.push_back(shape.firstLine(shape.first + d));
                     g.setTextMatrix(cell.row, cell.col, firstLines.back());
                     w.TableCells.at(cell.row, cell.col, 2) = static_cast<qint32>(shape.first + d);
                 }
             },
         .read =
             [&] {
                 year = ReadYearAppointments(conditions, shape.first, shape.first + shape.days);
             },
         .finish =
             [&] {
                 g.setFillStyle(ui::flexFillSingle);
                 g.setRow(0);
                 g.setCol(0);
                 w.AutosizeTableRows(w.LayoutFixedRows, g.rows() - 1);
                 w.ShowBasicOnly = false;
             }});
    // The code below needs both callbacks to have run, since year comes from read and firstLines
    // from begin; a false result ends the fill.
    if (!fill.readThenBegin()) {
        return;
    }
    try {
        g.setFillStyle(ui::flexFillSingle);
        const YearPersonTexts persons(year);
        const std::vector<YearDay> days =
            ComposeYearDays(year, persons, firstLines, DayOf(shape.first));
        for (int d = 0; d < shape.days; ++d) {
            const YearDay& day = days[static_cast<size_t>(d)];
            // A day without appointments (last below 0) keeps the first line that begin wrote.
            if (day.last < 0) {
                continue;
            }
            // The cell's mark names the day's last appointment by its index into year.rows, while
            // the text and colour come from the composed day.
            const YearAppointment& last = year.rows[static_cast<size_t>(day.last)];
            const DayCell cell = shape.cellOf(d);
            WriteStackedCell(w, cell.row, cell.col, day.text,
                             CellMark{last.kennummer, last.personId, last.presence}, day.color,
                             false);
        }
    } catch (const std::exception& e) {
        // Errors while composing or writing are shown, not passed on; cells written before the
        // error keep their texts.
        timeslot::ShowFillScheduleError(QString::fromUtf8(e.what()));
    }
}

}  // namespace

int YearPlanDays(vb::OleDate firstDay) {
    const int year = vb::Year(firstDay);
    // Counts the days from 1 January of the year to 1 January of the next, so a leap year gives
    // 366 and any other year 365.
    return static_cast<int>(vb::DateSerial(year + 1, 1, 1) - vb::DateSerial(year, 1, 1));
}

void InitYearTableWeeks(calendar::FrmTerminliste& w) {
    // Layout must run before the matching fill, which returns at once while the grid has fewer
    // than two columns.
    layOut(w, calendar::kYearWeeksMode);
}

void InitYearTableMonths(calendar::FrmTerminliste& w) {
    layOut(w, calendar::kYearMonthsMode);
}

void Fill_YearTableWeeks(calendar::FrmTerminliste& w) {
    fill(w, weeksShape());
}

void Fill_YearTableMonths(calendar::FrmTerminliste& w) {
    fill(w, monthsShape());
}

}  // namespace overview

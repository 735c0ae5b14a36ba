/*
 * Runs a week view's fill in a fixed order. The grid is prepared and headers written, the query is
 * read, its rows are placed, and the grid is finished and sized. The view supplies the query, the
 * header writer, the row placer and the error display through WeekFillSteps. WeekGridScope holds
 * the window for the whole fill. It turns redraw and event handling off while the fill runs, and
 * restores both, plus the print-line cut, on every way out. When the window reports the query as
 * already shown, the old picture stays until the new rows are in hand.
 */
#include "views/timeslot/week_fill_steps.h"

#include <QCoreApplication>
#include <QStatusBar>
#include <exception>

#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "platform/db/recordset.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/resource_week.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_grid.h"

namespace timeslot {

namespace {

// The grid made ready for a fill.
void prepareFill(calendar::FrmTerminliste& w, std::optional<qint32> searchedBackColor) {
    ui::GridModel& grid = w.grid();
    // Merging is switched off before the body is cleared, and it is switched back on only in
    // finishFill.
    SetTableMergeMode(w, false);
    grid.setBackColor(0xFFFFFF);
    grid.setGridColor(0xC0C0C0);
    if (searchedBackColor) {
        if (w.ShowAvailable) {
            grid.setBackColor(w.ColorHighlight);
            grid.setGridColor(0xFFFFFF);
        }
        // Checked after ShowAvailable, so when both are on the searched colour wins.
        if (w.ShowSearchedResources) {
            grid.setBackColor(*searchedBackColor);
            grid.setGridColor(0xFFFFFF);
        }
    }
    w.ClearTableBody();
    // The cell map is rebuilt to the grid's current size, which the headers just set, so row and
    // column indices match the grid.
    w.TableCells.recreate(grid.rows(), grid.cols());
    w.ResetTableCells();
}

// How the read of a fill's query went.
enum class QueryRead {
    Read,
    DatabaseUnusable,  // the database can't be used; it has told so itself
    Failed,            // the query could not be read; the failure is told
};

// Reads the query with the hourglass on.
QueryRead readQuery(WeekGridScope& scope, const QString& sql, const WeekFillSteps& steps,
                    bool keepsPicture, db::Recordset& rows) {
    scope.hourglass.emplace();
    // On failure the fill ends without its own message, as the database layer reports it.
    if (!core::gDB_Open_Temp()) {
        return QueryRead::DatabaseUnusable;
    }
    try {
        rows = core::gDB.openRecordset(sql, db::RecordsetType::ForwardOnly);
        return QueryRead::Read;
    } catch (...) {
        const ui::ErrorDetails error = ui::errorDetails(std::current_exception());
        // The grid is redrawn before the message box when the fill ends here or the old picture is
        // kept, so the user sees a drawn grid behind the message.
        if (steps.openErrorEndsFill || keepsPicture) {
            scope.w.grid().setRedraw(true);
        }
        // The hourglass goes off before the message box appears.
        scope.hourglass.reset();
        steps.showError(error.text);
        return QueryRead::Failed;
    }
}

// Places the rows read. A row that can't be placed ends the placing; what was placed stays
// and the view is finished as usual.
void placeRows(WeekGridScope& scope, db::Recordset& rows, const WeekFillSteps& steps) {
    try {
        while (!rows.eof()) {
            steps.place(rows);
            rows.moveNext();
        }
    } catch (...) {
        const ui::ErrorDetails error = ui::errorDetails(std::current_exception());
        scope.hourglass.reset();
        // A failing row stops the loop, but the rows already placed stay, and the recordset is
        // still closed below.
        steps.showError(error.text);
    }
    rows.close();
}

// The end of a fill that read its rows.
void finishFill(WeekGridScope& scope, const WeekFillEnd& end) {
    calendar::FrmTerminliste& w = scope.w;
    ui::GridModel& grid = w.grid();
    grid.setRow(0);
    grid.setCol(0);
    // Columns are hidden before the fit, so the fit works with the remaining columns.
    if (core::gHide_XXXXX_Cols) {
        HideUnbookedColumns(w);
    }
    if (end.restoreTopRow) {
        RestoreTopRowTime(w);
    }
    FitTableToForm(w);
    SetTableMergeMode(w, core::gTableMergeRows);
    w.AutosizeTableRows(-1, -1);
    // With a status text, events come back on before pending events run. Without one, they stay
    // off until the full-hour rows are marked.
    if (end.statusText) {
        scope.hourglass.reset();
        w.StatusBar1->showMessage(*end.statusText);
        core::gIgnoreEvents = false;
    }
    grid.setRedraw(true);
    scope.hourglass.reset();
    core::RunPendingEvents();
    w.MarkDayTableFullHoursEntireRows();
    if (!end.statusText) {
        core::gIgnoreEvents = false;
    }
    if (end.allViewOptionsOff) {
        w.ShowCollisions = false;
        w.ShowAvailable = false;
        w.ShowSearchedResources = false;
    }
    // ShowBasicOnly lasts for one fill only, whatever the end settings.
    w.ShowBasicOnly = false;
}

}  // namespace

// Any return path from the fill, including an exception, passes through the destructor, which
// undoes these two settings.
WeekGridScope::WeekGridScope(calendar::FrmTerminliste& w) : w(w) {
    core::gIgnoreEvents = true;
    w.grid().setRedraw(false);
}

WeekGridScope::~WeekGridScope() {
    w.grid().setRedraw(true);
    hourglass.reset();
    core::gIgnoreEvents = false;
    // Print lines from the cut point onward are dropped when the fill ends, so lines from a longer
    // earlier fill do not remain.
    if (nextPrintLine_ != nullptr) {
        w.PrintLines.cut(*nextPrintLine_ - 1);
    }
}

void StartWeekLayout(calendar::FrmTerminliste& w) {
    ui::GridModel& grid = w.grid();
    grid.setBackColor(0xFFFFFF);
    grid.setGridColor(0xC0C0C0);
    w.LayoutFixedRows = kWeekHeaderRows;
    w.LayoutFixedCols = 1;
    grid.setRows(1);
    grid.setFixedRows(0);
}

void ShowWeekPrintTitle(calendar::FrmTerminliste& w, const QString& title) {
    w.PrintTitle = title;
    // The caption and the first print line both get the title with the view options added.
    w.PrintTitle = w.AddViewOptionsCaption(w.PrintTitle);
    w.SetFormCaption(w.PrintTitle);
    w.PrintLines.set(0, w.PrintTitle);
}

void WeekPrintLines::startDay(calendar::FrmTerminliste& w, vb::OleDate begin) {
    const qint64 day = DaySerial(begin);
    // The heading is written once per calendar day; rows of the same day add no new heading.
    if (day != previousDay) {
        ++line;  // an empty line before the day's heading
        w.PrintLines.set(line, PrintDayHeading(begin));
        ++line;
        previousDay = day;
    }
}

void ShowFillScheduleError(const QString& errorText) {
    ui::MsgBox(errorText, ui::vbExclamation, QString::fromLatin1(kFillScheduleErrorTitle));
}

void RunWeekFill(WeekFillState& fill, const WeekFillSteps& steps) {
    calendar::FrmTerminliste& w = fill.w;
    const QString sql = steps.query();
    // When this is true, the grid keeps its current picture until the query has been read.
    const bool keepsPicture = w.ShowsReadView(sql);
    WeekGridScope scope(w);
    const auto startFill = [&] {
        steps.begin();
        scope.cutPrintLinesAt(fill.print.line);
        prepareFill(w, steps.searchedBackColor);
        steps.writeHeaders();
        fill.rows = GridSlotRows(w);
        fill.target = cellTarget(w);
    };
    // Without a kept picture, the grid is cleared and the headers written before the query is
    // read.
    if (!keepsPicture) {
        startFill();
    }
    db::Recordset rows;
    const QueryRead read = readQuery(scope, sql, steps, keepsPicture, rows);
    if (read != QueryRead::Read) {
        // Only a failed read with a cleared grid is finished here. An unusable database, or steps
        // that end the fill on an open error, skip finishing.
        if (!keepsPicture && read == QueryRead::Failed && !steps.openErrorEndsFill) {
            finishFill(scope, steps.end);
        }
        w.ViewNotRead(keepsPicture);
        return;
    }
    if (keepsPicture) {
        // With the old picture kept, the grid is cleared only now that rows are in hand.
        startFill();
    }
    placeRows(scope, rows, steps);
    finishFill(scope, steps.end);
    // The query is recorded as shown only after a read that succeeded.
    w.ViewRead(sql);
}

}  // namespace timeslot

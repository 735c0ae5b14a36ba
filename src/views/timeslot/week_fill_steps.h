#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <limits>
#include <optional>

#include "platform/ui/scope_guard.h"
#include "platform/vb/ole_date.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/cell_placement.h"

namespace calendar {
class FrmTerminliste;
}
namespace db {
class Recordset;
}

// The steps that the week views (the one-week plan, the week of one resource and the week
// of one person) take alike when they lay out and fill the calendar grid: the quiet scope
// of the work, the grid prepared for a fill, the print title, the print lines grouped by
// day, the reading of the appointment query and the end of a fill.
namespace timeslot {

// While a week view is laid out or filled: the window's events are ignored and the grid is
// not drawn. On every way out of the scope (early returns and errors included) the grid is
// drawn again, the hourglass goes (when the work showed one), the events come back and,
// once a fill has begun its print lines (cutPrintLinesAt), the print lines are cut after the
// last one written.
class WeekGridScope {
  public:
    explicit WeekGridScope(calendar::FrmTerminliste& w);
    ~WeekGridScope();
    WeekGridScope(const WeekGridScope&) = delete;
    WeekGridScope& operator=(const WeekGridScope&) = delete;

    // The fill's next print line is `nextPrintLine` (read when the scope ends).
    void cutPrintLinesAt(const int& nextPrintLine) { nextPrintLine_ = &nextPrintLine; }

    calendar::FrmTerminliste& w;
    // The hourglass, shown while the query is read.
    std::optional<ui::WaitCursor> hourglass;

  private:
    const int* nextPrintLine_ = nullptr;
};

// The number of header rows of every week view.
inline constexpr int kWeekHeaderRows = 3;

// The start of a week view's layout: white cells and silver lines, kWeekHeaderRows header
// rows and the time column as the layout's fixed rows and columns, the grid cut down to
// one row without fixed rows.
void StartWeekLayout(calendar::FrmTerminliste& w);

// Makes `title` with the shown view options the print title, the window's caption and
// print line 0.
void ShowWeekPrintTitle(calendar::FrmTerminliste& w, const QString& title);

// The print lines of a fill, grouped by day.
struct WeekPrintLines {
    int line = 1;  // the next print line
    qint64 previousDay = std::numeric_limits<qint64>::min();

    // Before the first line of an appointment that begins on another day than the one
    // before: an empty line and the day's heading.
    void startDay(calendar::FrmTerminliste& w, vb::OleDate begin);
};

// The box of a fill's query that failed: the error's text, with "Error filling schedule"
// as its title.
void ShowFillScheduleError(const QString& errorText);

// How a fill ends once its rows are read.
struct WeekFillEnd {
    // The grid scrolls back to the time of day the user scrolled to.
    bool restoreTopRow = true;
    // With a text: the hourglass goes, the text shows in the status bar and the window's
    // events come back before the grid is drawn again. Without: the events come back
    // after the grid is drawn and its full hours are marked.
    std::optional<QString> statusText = std::nullopt;
    // All four view options (collisions, free slots, searched resources, pattern
    // appointments only) are switched off; otherwise only the last one.
    bool allViewOptionsOff = true;
};

// What a week fill keeps while it places the rows of its query.
struct WeekFillState {
    calendar::FrmTerminliste& w;
    CellTarget target = {};  // where the cells go, taken once the headers stand
    SlotRows rows = {};      // the grid's slot rows, likewise
    WeekPrintLines print = {};
};

// The steps in which the fills of the week views differ.
struct WeekFillSteps {
    // Begins the fill's print lines and title and sets what the view sets as a fill
    // begins (the picker's choice, the resource columns).
    std::function<void()> begin;
    // With a colour, the view options colour the grid: the highlight colour while the free
    // slots are shown, this colour while the searched resources are shown, both with white
    // lines. Without, the view options leave the white cells and silver lines alone.
    std::optional<qint32> searchedBackColor = std::nullopt;
    // Writes the headers of the data columns.
    std::function<void()> writeHeaders;
    // The appointment query.
    std::function<QString()> query;
    // Places one row of the query.
    std::function<void(const db::Recordset&)> place;
    // Shows the error of a query that cannot be opened or read.
    void (*showError)(const QString& errorText) = ShowFillScheduleError;
    // Where the grid shows another view than the one filled, a query that cannot be opened
    // ends the fill with the grid drawn again; otherwise that view is finished as after a row
    // that can't be read.
    bool openErrorEndsFill = false;
    WeekFillEnd end = {};
};

// Fills a week view in the quiet scope of a fill. The query is read first, with the
// hourglass on: where it can't be read (the failure told, or the database can't be used)
// and the grid still shows what the last whole read of the same view left, the fill ends
// with the grid as it is; otherwise the fill begins (print lines and title), the grid is
// made ready (merging off, white cells and silver lines or the view options' colours, the
// table body and the cell map emptied, the headers written, the slot rows and the
// placement target taken) and each row of the query placed. A row that can't be placed ends
// the placing with the error box and what was placed stays. Unless the query could not be
// read, the view is then finished: the current cell at the top left, the columns without
// bookings hidden (preference), the grid fitted to the window, merging and row heights as
// the options ask, the grid drawn, the full hours marked, the view options switched off.
void RunWeekFill(WeekFillState& fill, const WeekFillSteps& steps);

}  // namespace timeslot

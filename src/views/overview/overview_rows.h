#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <exception>
#include <functional>
#include <optional>

#include "calendar/day_note.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/ole_date.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_cell_text.h"

namespace calendar {
class FrmTerminliste;
}
namespace db {
class Recordset;
}

// What the overview views (lists, rough list and overview, year plans, sequences, the
// free-slot table) share: the quiet scope of a layout or fill, the texts of days and
// times, and the conditions that a calendar page adds to their queries.
namespace overview {

// The colours (0x00BBGGRR) the overview grids give weekends and closed days, and the most
// print lines a list keeps.
inline constexpr qint32 kWeekendColor = 0x00A0FF;
inline constexpr qint32 kClosedDayColor = 0x0000FF;
inline constexpr int kPrintCapacity = 5000;

// While a view is laid out or filled: the window's events are ignored and the grid is not
// drawn. On every way out (early returns and errors included) the grid is drawn again,
// the hourglass goes (when the work showed one) and the events come back.
class OverviewScope {
  public:
    explicit OverviewScope(calendar::FrmTerminliste& w);
    ~OverviewScope();
    OverviewScope(const OverviewScope&) = delete;
    OverviewScope& operator=(const OverviewScope&) = delete;

    void showHourglass() { hourglass_.emplace(); }

  private:
    calendar::FrmTerminliste& w_;
    std::optional<ui::WaitCursor> hourglass_;
};

// The note of the day that a view shows beside its grid (the year plans, the sequence of
// one day): read with the view's appointments, so that a refresh that can't read it keeps
// the note with the rest of the view, and shown with them.
class ShownDayNote {
  public:
    explicit ShownDayNote(calendar::FrmTerminliste& w);
    // True where the view shows no note or its note was read; a failure is told.
    bool read();
    // Shows the note read.
    void show();

  private:
    calendar::FrmTerminliste& w_;
    vb::OleDate day_;
    calendar::DayNote note_;
};

// Tells a fill's read that failed in the box of a fill's query that failed (its text, with
// "Error filling schedule" as its title), whether the fill had begun or not.
void ShowFillReadError(const std::exception& error, bool begun);

// The steps of an overview fill around its read of the file.
struct FillReading {
    // What the fill reads (its query and the values bound to it), as ShowsReadView takes it.
    QString view;
    // Begins the fill: its print lines and title, the data area made ready.
    std::function<void()> begin;
    // Reads what the fill shows; throws where it can't.
    std::function<void()> read;
    // Tells a read that failed; `begun`: the fill had begun before it (the grid showed
    // another view). A fill that ends a begun fill its own way tells the failure as
    // ShowFillReadError does.
    std::function<void(const std::exception& error, bool begun)> failed = ShowFillReadError;
    // Ends a fill that has begun, on every way out of it.
    std::function<void()> finish = nullptr;
};

// An overview fill that reads what it shows, the note of the day the view shows beside it
// included (ShownDayNote), before it changes the grid. Where the grid shows what the last
// whole read of the same view left, the fill begins after the read, otherwise before it.
// When the object goes, a fill that has begun is finished, and one that read all tells the
// window that the grid shows it.
class ReadFirstFill {
  public:
    ReadFirstFill(calendar::FrmTerminliste& w, OverviewScope& scope, FillReading steps);
    ~ReadFirstFill();
    ReadFirstFill(const ReadFirstFill&) = delete;
    ReadFirstFill& operator=(const ReadFirstFill&) = delete;

    // Reads, and begins the fill. True when all was read; false when the database can't be
    // used (it told so itself) or a read failed (told): the window then says that the view
    // was not read, and the grid keeps its picture where the fill had not begun.
    bool readThenBegin();

  private:
    void begin();

    calendar::FrmTerminliste& w_;
    OverviewScope& scope_;
    FillReading steps_;
    bool begun_ = false;
    bool read_ = false;
};

// The controls of the list views (the lists, the sequences of one day or period, the
// free-slot table): the date controls shown when `withDate` (the big date, the week, the
// date frame, the day note) and hidden otherwise; the inconsistency warning hidden; print
// shown; no free-slot button, person commands, view and move menus or new appointment;
// the day view command shown.
void ShowListViewControls(calendar::FrmTerminliste& w, bool withDate);

// Clears the resource picker's choice without its handler: all resources.
void ClearResourceChoice(calendar::FrmTerminliste& w);

// The slot length of the list views: TableTimeDiff of page 0 (15 minutes below 1) as
// gSlotMinutes, SlotLength and gSlotsPerDay.
void TakeSlotsOfFirstPage(calendar::FrmTerminliste& w);

// The ids of a page's resource list that name resources (not marked invalid), in order.
QList<int> PageResourceIds(const QString& resources);

// The start of an appointment's cell text: the type's name, then "*" without a person
// (unless the type takes none) or the person's text (NameOnly as GetPersCellText).
QString TypeAndPersonText(const timeslot::WeekAppointment& a, const timeslot::PersonFields& person,
                          qint16 NameOnly);
QString TypeAndPersonText(const timeslot::WeekAppointment& a, const db::Recordset& row,
                          qint16 NameOnly);

// What the cell map keeps of an appointment: its number, its person and its presence mark.
struct CellMark {
    qint32 kennummer = 0;
    qint32 person = 0;
    qint32 presence = 0;
};

// Writes a day cell of the rough overview or the year plans, into which appointments are
// stacked line by line, into the grid and the cell map: its text, and the colour, font and
// map entries of `last`, the last appointment written into it (`mapPresence`: its presence
// mark goes into value 2 of the map).
void WriteStackedCell(calendar::FrmTerminliste& w, int row, int col, const QString& text,
                      const CellMark& last, qint32 color, bool mapPresence);

// The day cells of the rough overview, into which appointments are stacked line by line:
// the texts grow here and go into the grid once (WriteStackedCell).
class StackedCells {
  public:
    // `mapPresence`: the presence mark goes into value 2 of the cell map.
    StackedCells(calendar::FrmTerminliste& w, bool mapPresence);

    // Appends a line to a cell (after a line break when the cell holds text).
    void append(int row, int col, const QString& line, const timeslot::WeekAppointment& a,
                qint32 color);
    // Appends the line of `time`, a blank and `text`.
    void append(int row, int col, const QString& time, const QString& text,
                const timeslot::WeekAppointment& a, qint32 color);
    // Writes the cells into the grid and the cell map.
    void write();

  private:
    // The text of the cell, a line break added when it holds text; the cell's map entries
    // and colour become those of `a`.
    QString& newLine(int row, int col, const timeslot::WeekAppointment& a, qint32 color);

    struct Cell {
        int row = 0;
        int col = 0;
        QString text;
        CellMark last = {};
        qint32 color = 0;
    };
    calendar::FrmTerminliste& w_;
    bool mapPresence_;
    QHash<qint64, Cell> cells_;
};

// The short weekday name, ", " and the date ("Wed, 16/12/2026").
QString DayLabel(vb::OleDate day);
// A date in the workstation's date format, a time in its time format.
QString DateText(vb::OleDate value);
QString TimeText(vb::OleDate value);
// An appointment's times for its print line: the start time, " - ", the end date and a
// blank when it ends on another day, and the end time.
QString PrintTimes(vb::OleDate begin, vb::OleDate end);
// The whole day of a date and time.
qint64 DayOf(vb::OleDate value);

// The heading of a day in the print lines of the lists: a line break, the day label, two
// blanks and 50 "_".
QString ListDayHeading(vb::OleDate day);

// The index of the time-span option chosen above the grid: 0 all, 1 future, 2 past.
int ChosenTimeSpan(const calendar::FrmTerminliste& w);

// The message of a list without rows: text 404, with text 405 after two line breaks when
// the future is chosen; the information icon and `title`.
void ShowNoAppointments(bool future, const QString& title);

// " AND Datum_Ende - Datum_Beginn > " and the page's minimum duration (hours) in days with
// one decimal and a point; "" for a duration of 0 or less.
QString MinDurationClause(int hours);

// " AND Status_Id IN (...)" over the whole numbers of a page's type filter (other tokens
// are left out); "" for a filter without any number.
QString TypeFilterClause(const QString& filter);

// The width of a new data column: the width the last fit gave, or, before any fit, a
// width from which the fit can start.
int DataColumnWidth(const calendar::FrmTerminliste& w);

// True when `id` indexes an element of gResources.
bool IsResourceIndex(int id);

// The first whole number of a page's type filter; 0 when it has none.
int LeadingTypeId(const QString& filter);

}  // namespace overview

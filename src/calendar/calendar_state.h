#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

#include "platform/vb/ole_date.h"

// State of the calendar window that outlives a single view: the cell map that the views
// write and the window's commands read, the print-line buffer of the view filled last,
// and the program-wide view mode.
namespace calendar {

// The view shown in the calendar window, gTableMode: one of the modes below, or
// kNoTableMode before the first view.
inline constexpr int kDayPlanMode = 0;
inline constexpr int kPersonListMode = 1;     // a person's appointments
inline constexpr int kConditionListMode = 4;  // the appointments a condition selects
inline constexpr int kGapTableMode = 5;       // the free-slot table
inline constexpr int kRoughListMode = 7;
inline constexpr int kResourceWeekMode = 8;  // the week of one resource
inline constexpr int kWeekPlanMode = 9;      // the one-week plan
inline constexpr int kRoughOverviewMode = 10;
inline constexpr int kPersonWeekMode = 11;  // the week of one person
inline constexpr int kYearWeeksMode = 15;   // the year plan by weeks
inline constexpr int kYearMonthsMode = 16;  // the year plan by months
inline constexpr int kSequenceMode = 17;    // the appointment sequences of every kind
inline constexpr int kNoTableMode = 255;
extern int gTableMode;

// The view mode that the layout of a calendar page of type `pageType` sets: a page of the
// day plan, the one-week plan, the week of one resource, the rough list, the rough overview
// or a year plan lays out the view of that number; page types 17, 18 and 19 lay out the
// appointment sequence of kind 1, 2 and 3 (kSequenceMode). kNoTableMode for a page type
// without a layout, whose page keeps the view shown.
int PageTypeViewMode(int pageType);

// A person's appointment list has been shown in this run (its first showing selects the
// future as time span).
extern bool gPatientenTermineShown;

// Returns the values above to their state before the first view, and discards the day notes
// kept unsaved and what the hand-over desk holds.
void resetCalendarState();

// The cell map TableCells: three 32-bit values for each grid cell, indexed by row,
// column and value number (0 the appointment id, below 1 empty; 1 the person id; 2 the
// presence mark or, in the year plans, the cell's day). Row 0 holds each column's day
// (value 0) and resource id (value 1). Rows and columns run from 0 to the bounds given,
// both inclusive, so a map made for a grid has one row and one column to spare.
// Reading or writing outside the map raises vb::VbError 9 ("Subscript out of range").
// Beside the cells the map keeps the edit stamp (Datum_Bearbeitung) of each appointment
// the fill showed, so that a write that follows the user's look at the grid can tell
// whether the row changed since.
class CellMap {
  public:
    static constexpr int kValues = 3;

    CellMap();

    // All values zero for rows 0..rows and columns 0..cols.
    void recreate(int rows, int cols);
    // Enlarges (or shrinks) the map to rows 0..rows and columns 0..cols keeping the
    // values of the cells that remain; new cells are zero.
    void grow(int rows, int cols);

    qint32& at(int row, int col, int value);
    qint32 value(int row, int col, int value) const;

    // How often the map may have changed: each re-creation or growth and each value taken
    // for writing (at). While the count stays, every value is what it was.
    quint64 changes() const { return changes_; }

    // Records the edit stamp (0 for Null) an appointment had when the fill read it.
    void keepStamp(qint32 id, vb::OleDate stamp) { stamps_.insert(id, stamp); }
    // True when the fill showed appointment id; its stamp then goes into `stamp`.
    bool shownStamp(qint32 id, vb::OleDate& stamp) const;

    // The number of rows and columns the map holds (the upper bounds plus one).
    int rowCount() const { return rows_; }
    int colCount() const { return cols_; }

  private:
    size_t index(int row, int col, int value) const;

    int rows_ = 0;
    int cols_ = 0;
    quint64 changes_ = 0;
    std::vector<qint32> values_;
    QHash<qint32, vb::OleDate> stamps_;
};

// The print-line buffer PrintLines: the text lines of the view filled last, indexed from
// 0; element 0 is the title. A fill re-creates it with a starting capacity and cuts it to
// the lines written; writing beyond the capacity enlarges it, so a long view never loses
// its last lines.
class PrintBuffer {
  public:
    PrintBuffer() = default;

    // Empty lines 0..capacity-1.
    void recreate(int capacity);
    // Sets line index, enlarging the buffer when index lies beyond its end.
    void set(int index, const QString& line);
    // Line index for writing, enlarging the buffer as set does.
    QString& operator[](int index);
    // The line at index; "" beyond the end.
    QString at(int index) const;
    // Keeps lines 0..lastIndex (all of them gone for -1).
    void cut(int lastIndex);
    int size() const { return static_cast<int>(lines_.size()); }
    const QStringList& lines() const { return lines_; }

  private:
    QStringList lines_;
};

}  // namespace calendar

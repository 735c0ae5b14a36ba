#include "views/timeslot/grid_sizing.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"
#include "refdata/reference_model.h"
#include "views/timeslot/week_days.h"

namespace timeslot {

namespace {

// Twips left free right of the data columns.
constexpr int kFreeTwips = 350;
// Each data column is this much narrower than StdColWidth.
constexpr int kColumnGap = 5;
// The grid reaches this many pixels before the window's right edge; below it the window keeps
// its own room (GridRoomBelow).
constexpr int kRightMarginPx = 7;

// The width rule of a view: the fixed columns' widths before the factor, the column from
// which data columns start (-1: LayoutFixedCols), and whether the rest is shared among
// the data columns or given whole.
struct WidthRule {
    std::vector<int> fixedWidths;
    int firstDataCol = -1;
    bool divide = true;
    // The fixed columns whose widths are subtracted from the grid's width (-1: all the
    // columns before LayoutFixedCols).
    int subtractCols = 0;
    // The leading fixed columns that hold times of day and dates (the time labels, the
    // lists' dates and times, the free-slot table's days, the year plans' weeks and days),
    // which must show whole in any font, date and time format and language.
    int dateTimeCols = 0;
};

bool ruleOf(int tableMode, WidthRule& rule) {
    using namespace calendar;
    switch (tableMode) {
        case kDayPlanMode:
        case kResourceWeekMode:
        case kWeekPlanMode:
        case kPersonWeekMode:
            rule = {{650}, -1, true, 1, 1};
            return true;
        case kPersonListMode:
        case kConditionListMode:
            rule = {{1230, 650, 950, 650}, -1, true, -1, 4};
            return true;
        case kGapTableMode:
            rule = {{1230}, -1, true, 1, 1};
            return true;
        case kRoughListMode:
            rule = {{450, 450, 950}, -1, true, 3, 3};
            return true;
        case kRoughOverviewMode:
            rule = {{2000}, -1, true, 1};
            return true;
        case kYearWeeksMode:
        case kYearMonthsMode:
            rule = {{450}, -1, true, 1, 1};
            return true;
        case kSequenceMode:
            rule = {{450, 950, 650, 950, 650, 2000}, 6, false, 6, 5};
            return true;
        default:
            return false;
    }
}

// Rounds halves to the even number, as the language's conversions do.
int roundHalfEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// The one-week plan's header rows 0 and 1 hold each day's weekday and date.
// Without merging, the one-week plan's weekday and date still span their day's block (as
// merging shows them) when a date is wider than its column: cut to one column, "12/14"
// and "12/15" would both read "12/1". Only the header rows merge; the widths stay.
void spanCutWeekDates(calendar::FrmTerminliste& w) {
    ui::GridModel& grid = w.grid();
    if (calendar::gTableMode != calendar::kWeekPlanMode || core::gTableMergeRows ||
        grid.fixedRows() < 2)
        return;
    bool cut = false;
    for (int c = w.LayoutFixedCols; c < grid.cols() && !cut; ++c)
        cut = grid.colWidth(c) > 0 && grid.cellTextWidthTwips(1, c) > grid.colWidth(c);
    grid.setMergeCells(cut ? ui::flexMergeRestrictColumns : ui::flexMergeNever);
}

// The header rows of the day columns' weekday names and dates.
constexpr int kWeekdayRow = 1;
constexpr int kDateRow = 2;

// The views of one column per day whose header rows kWeekdayRow and kDateRow hold the
// day's weekday name and date and whose cell map holds the day's serial number in header
// row 0: the week of one resource, the rough overview and the week of one person.
bool showsDayColumnHeaders(int tableMode) {
    return tableMode == calendar::kResourceWeekMode || tableMode == calendar::kRoughOverviewMode ||
           tableMode == calendar::kPersonWeekMode;
}

// A day column is one day wide, so a weekday name or date too wide for it cannot span its
// neighbours as the one-week plan's do. While any shown weekday name is wider than its
// column, every one shows its first two letters. While any shown date is wider than its
// column, every date goes on two lines (its first part over the rest) and the date row
// grows to hold them; the row is as high as the weekday row above it while the dates fit
// on one. A window wide enough shows the whole forms again.
void fitDayColumnHeaders(calendar::FrmTerminliste& w) {
    ui::GridModel& grid = w.grid();
    if (!showsDayColumnHeaders(calendar::gTableMode) || grid.fixedRows() <= kDateRow)
        return;
    const auto dayOf = [&w](int col) {
        return static_cast<vb::OleDate>(w.TableCells.value(0, col, 0));
    };
    const auto shownDay = [&](int col) {
        return grid.colWidth(col) > 0 && w.TableCells.rowCount() > 0 &&
               col < w.TableCells.colCount() && dayOf(col) != 0;
    };
    // Writes the whole form of each shown day's text into the row, and the short form
    // where one whole text is wider than its column; true when the whole forms fit.
    const auto fitRow = [&](int row, QString (*whole)(vb::OleDate),
                            QString (*shortForm)(vb::OleDate)) {
        bool fits = true;
        for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
            if (!shownDay(c))
                continue;
            grid.setTextMatrix(row, c, whole(dayOf(c)));
            fits = fits && grid.cellTextWidthTwips(row, c) <= grid.colWidth(c);
        }
        if (!fits) {
            for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
                if (shownDay(c))
                    grid.setTextMatrix(row, c, shortForm(dayOf(c)));
            }
        }
        return fits;
    };
    fitRow(kWeekdayRow, WeekdayShortText, WeekdayInitials);
    int height = grid.rowHeight(kWeekdayRow);
    if (!fitRow(kDateRow, DayColumnDateText, DayColumnDateLines)) {
        for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
            if (shownDay(c))
                height = std::max(height, grid.cellTextHeightTwips(kDateRow, c));
        }
    }
    grid.setRowHeight(kDateRow, height);
}

// The text broken into lines that are each at most `room` pixels wide in the font: at its
// blanks, and within a word wider than that. The blanks stay at the ends of their lines,
// so the text without its line breaks is the text.
QString linesWithin(const QString& text, const QFont& font, int room) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(room, 1));
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines.join(QLatin1Char('\n'));
}

// The one-week plan's header row of each day's resource names.
constexpr int kWeekPlanResourceRow = 2;

// The one-week plan has a column for each resource on each of the seven days, far
// narrower than a name at the widths receptionists use. A name too wide for its column
// goes on as many lines as it needs there, broken at its blanks (or within a word wider
// than the column), in a header row grown to hold them; the whole name shows, so two
// resources never show one header. A window wide enough shows each on one line again.
void fitWeekPlanResourceNames(calendar::FrmTerminliste& w) {
    ui::GridModel& grid = w.grid();
    if (calendar::gTableMode != calendar::kWeekPlanMode || grid.fixedRows() <= kWeekPlanResourceRow)
        return;
    int height = grid.rowHeight(0);
    // A resource's columns on the seven days are alike: its text is fitted once.
    std::map<std::pair<qint32, int>, QString> fitted;
    for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
        const qint32 id = grid.colData(c);
        if (grid.colWidth(c) == 0 || id < 0 || id >= refdata::gResources.size())
            continue;
        const int room = grid.colWidthPx(c) - 2 * ui::kGridTextMarginX - 1;
        const auto known = fitted.find({id, room});
        if (known != fitted.end()) {
            grid.setTextMatrix(kWeekPlanResourceRow, c, known->second);
            continue;
        }
        const QString& name = refdata::gResources[id].Name;
        const QFont font = grid.effectiveFont(kWeekPlanResourceRow, c);
        const QString text = QFontMetrics(font).horizontalAdvance(name) <= room
                                 ? name
                                 : linesWithin(name, font, room);
        grid.setTextMatrix(kWeekPlanResourceRow, c, text);
        fitted[{id, room}] = text;
        if (text != name)
            height = std::max(height, grid.cellTextHeightTwips(kWeekPlanResourceRow, c));
    }
    grid.setRowHeight(kWeekPlanResourceRow, height);
}

void saveStationOption(const QString& column, bool on) {
    try {
        if (!core::gDB_Open_Temp())
            return;
        core::gDB.execute(QStringLiteral("UPDATE Stations SET %1  = %2 WHERE Kennummer = %3;")
                              .arg(column)
                              .arg(on ? -1 : 0)
                              .arg(core::gStationId));
    } catch (...) {
        // The option stays switched for this run; nothing is shown.
    }
}

}  // namespace

bool FitColumnToTexts(ui::GridModel& grid, int col) {
    int widest = 0;
    for (int r = 0; r < grid.rows(); ++r)
        widest = std::max(widest, grid.cellTextWidthTwips(r, col));
    if (widest <= grid.colWidth(col))
        return false;
    grid.setColWidth(col, widest);
    return true;
}

void FitGridColumns(ui::GridModel& grid, int gridWidthTwips, int tableMode, int layoutFixedCols,
                    float factor, qint32& StdColWidth) {
    const int cols = grid.cols();
    if (cols <= layoutFixedCols)
        return;
    int visible = 0;
    for (int c = layoutFixedCols; c < cols; ++c) {
        if (grid.colWidth(c) > 0)
            ++visible;
    }
    if (visible == 0)
        return;

    WidthRule rule;
    int firstDataCol = layoutFixedCols;
    if (ruleOf(tableMode, rule)) {
        const int fixedCount = std::min<int>(static_cast<int>(rule.fixedWidths.size()), cols);
        for (int c = 0; c < fixedCount; ++c) {
            grid.setColWidth(c, roundHalfEven(rule.fixedWidths[static_cast<size_t>(c)] * factor));
            if (c < rule.dateTimeCols)
                FitColumnToTexts(grid, c);
        }
        const int subtract = rule.subtractCols < 0 ? layoutFixedCols : rule.subtractCols;
        int used = 0;
        for (int c = 0; c < subtract && c < cols; ++c)
            used += grid.colWidth(c);
        const int rest = gridWidthTwips - used - kFreeTwips;
        StdColWidth = rule.divide ? roundHalfEven(static_cast<double>(rest) / visible) : rest;
        if (rule.firstDataCol >= 0)
            firstDataCol = rule.firstDataCol;
    }
    // Before any view has set a standard width (or in a window too narrow for one) there
    // is no width to give; a column must never get a negative one.
    const int width = StdColWidth - kColumnGap;
    if (width < 1)
        return;
    for (int c = firstDataCol; c < cols; ++c) {
        if (grid.colWidth(c) > 0)
            grid.setColWidth(c, width);
    }
}

qint16 FitTableToForm(calendar::FrmTerminliste& w) {
    if (w.isMinimized() || w.MSFlexGrid1 == nullptr)
        return 0;
    ui::GridView* view = w.MSFlexGrid1;
    const QWidget* area = view->parentWidget() != nullptr ? view->parentWidget() : &w;
    const int width = std::abs(area->width() - view->x() - kRightMarginPx);
    const int height = std::abs(area->height() - view->y() - w.GridRoomBelow());
    view->resize(width, height);
    ui::GridModel& grid = view->model();
    const int widthTwips = static_cast<int>(width * grid.twipsPerPixelX());
    FitGridColumns(grid, widthTwips, calendar::gTableMode, w.LayoutFixedCols, w.ColWidthFactor,
                   w.StdColWidth);
    spanCutWeekDates(w);
    fitDayColumnHeaders(w);
    fitWeekPlanResourceNames(w);
    return 0;
}

void SetTableMergeMode(calendar::FrmTerminliste& w, bool Merge) {
    ui::GridModel& grid = w.grid();
    grid.setMergeCells(Merge ? ui::flexMergeRestrictColumns : ui::flexMergeNever);
    for (int c = w.LayoutFixedCols; c < grid.cols(); ++c)
        grid.setMergeCol(c, Merge);
    grid.setWordWrap(Merge || core::gTableAutosizeRows);
    if (!Merge)
        spanCutWeekDates(w);
}

void chkTableAutosizeRows_Click(calendar::FrmTerminliste& w) {
    if (core::gIgnoreEvents)
        return;
    core::gTableAutosizeRows =
        w.chkTableAutosizeRows != nullptr && w.chkTableAutosizeRows->checkState() != Qt::Unchecked;
    if (!core::gTableAutosizeRows)
        w.SetStandardRowHeights();
    w.ActualizeTable(0);
    saveStationOption(QStringLiteral("TableAutosizeRows"), core::gTableAutosizeRows);
}

void chkTableMergeRows_Click(calendar::FrmTerminliste& w) {
    if (core::gIgnoreEvents)
        return;
    core::gTableMergeRows =
        w.chkTableMergeRows != nullptr && w.chkTableMergeRows->checkState() != Qt::Unchecked;
    w.SetStandardRowHeights();
    w.ActualizeTable(0);
    saveStationOption(QStringLiteral("TableMergeRows"), core::gTableMergeRows);
}

}  // namespace timeslot

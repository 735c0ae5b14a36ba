#include "views/timeslot/day_plan_layout.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/format.h"
#include "platform/vb/variant.h"
#include "refdata/colors.h"
#include "refdata/day_range.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/resource_picker.h"

namespace timeslot {

namespace {

// Rows past the last slot that still count as the day end (a tenth of a minute and more,
// so the last slot survives the sums of slot lengths).
constexpr double kDayEndTolerance = 0.0001;

void setShown(QWidget* widget, bool shown) {
    if (widget != nullptr)
        widget->setVisible(shown);
}
void setShown(QAction* action, bool shown) {
    if (action != nullptr)
        action->setVisible(shown);
}
void setShown(QMenu* menu, bool shown) {
    if (menu != nullptr)
        menu->menuAction()->setVisible(shown);
}

// The common start of both day-plan layouts: no selected cell and no marked
// appointments, table mode 0, the day plan's controls shown (the big date and the
// calendar week only with `dateHeadings`), the view-option frame and the day-view menu
// hidden.
void startDayPlanControls(calendar::FrmTerminliste& w, bool dateHeadings) {
    w.SelRow = 0;
    w.SelCol = 0;
    w.MarkedTerminIds.clear();
    calendar::gTableMode = 0;

    setShown(w.lblDayDateBig, dateHeadings);
    w.ShowCalendarWeek(dateHeadings);
    setShown(w.frameDate, true);
    for (QPushButton* button : w.btnDateCount)
        setShown(button, true);
    setShown(w.lblTagesnotiz, true);
    setShown(w.lbTagesnotizCaption, true);
    setShown(w.btnPrint, true);
    setShown(w.btnShowAvailable, true);
    w.ShowPatCommands(true);
    setShown(w.menuView, true);
    setShown(w.menuMoveTo, true);
    setShown(w.menuCreateTermin, true);
    setShown(w.frameViewOptions, false);
    setShown(w.menuTagesansicht, false);
}

// Ignores the window's events and stops the grid's drawing until the returned guard ends
// (or is released).
auto quietGrid(ui::GridModel& grid) {
    core::gIgnoreEvents = true;
    grid.setRedraw(false);
    return ui::ScopeExit([&grid] {
        grid.setRedraw(true);
        core::gIgnoreEvents = false;
    });
}

// The grid's common start of a day-plan layout: white cells, light grid lines, one
// header row and the time column, room for a column per resource, no resource marked as
// a column, header texts cleared and "Time" in the corner.
void startLayout(calendar::FrmTerminliste& w, ui::GridModel& grid) {
    grid.setBackColor(kGridBackColor);
    grid.setGridColor(kGridLineColor);
    w.LayoutFixedRows = 1;
    w.LayoutFixedCols = 1;
    grid.setFixedCols(0);
    grid.setCols(w.LayoutFixedCols + refdata::gResourceMax + 5);
    grid.setRows(1);
    w.ClearPageResourceColumns();
    w.ResetTableCells();
    grid.setTextMatrix(0, 0, core::LoadText(282));
}

// Gives resource id the next column: its name as header, its colour as the header's
// back colour, its id as column data, the standard width; notes the column in GridCol.
void addResourceColumn(calendar::FrmTerminliste& w, ui::GridModel& grid, int id, int& nextCol) {
    if (nextCol >= grid.cols())
        grid.setCols(nextCol + 1);
    refdata::ResourceRec& resource = refdata::gResources[id];
    grid.setTextMatrix(0, nextCol, resource.Name);
    if (refdata::IsValidColorID(resource.ColorId)) {
        grid.setRow(0);
        grid.setCol(nextCol);
        grid.setCellBackColor(refdata::GetColorValue(resource.ColorId));
    }
    grid.setColData(nextCol, id);
    grid.setColWidth(nextCol, w.StdColWidth > 0 ? w.StdColWidth : -1);
    resource.GridCol = static_cast<qint16>(nextCol);
    ++nextCol;
}

// The grid's data area once columns are made: fixed rows and columns of the layout, the
// slot length, widths fitted to the window.
void finishColumns(calendar::FrmTerminliste& w, ui::GridModel& grid) {
    grid.setFixedCols(w.LayoutFixedCols);
    grid.setRows(w.LayoutFixedRows + 1);
    grid.setFixedRows(w.LayoutFixedRows);
    w.GridFixedCols = static_cast<quint8>(grid.fixedCols());
}

// The time rows, and the header row neither merged nor aligned but left-top, with the
// grid's drawing stopped.
void finishRows(calendar::FrmTerminliste& w, ui::GridModel& grid) {
    Fill_TimeRows(w);
    grid.setRedraw(false);
    grid.setMergeRow(0, false);
    w.ResetCellAlignment(1);
}

bool isUsableResourceEntry(const refdata::ResListEntry& entry) {
    return entry[refdata::kResMark] < refdata::kInvalidEntry && entry[refdata::kResKind] >= 0 &&
           entry[refdata::kResKind] <= 3 && entry[refdata::kResId] >= 0 &&
           entry[refdata::kResId] < refdata::gResources.size();
}

}  // namespace

void InitDayTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    if (refdata::gResourceMax < 0 || refdata::gResources.isEmpty())
        return;
    QString resources = ResIndex >= 0 ? QStringLiteral("D%1;").arg(ResIndex) : QString();
    startDayPlanControls(w, true);

    w.ShowCollisions = false;
    w.ShowAvailable = false;
    w.ShowBasicOnly = false;
    if (resources.isEmpty())
        w.SelectedResource = -2;
    else
        w.SelectedResource = ResIndex > refdata::gResources.size() - 1 ? qint16(-1) : ResIndex;

    w.SelectPageTab(QString::number(w.CurrentPageId));
    ui::GridModel& grid = w.grid();
    auto drawAgain = quietGrid(grid);
    startLayout(w, grid);

    const auto named = [](int page) {
        return page >= 0 && page < refdata::gPages.size() && !refdata::gPages[page].Name.isEmpty();
    };
    if (!named(w.CurrentPageId)) {
        for (int page = 0; page < refdata::gPages.size(); ++page) {
            if (named(page)) {
                w.CurrentPageId = static_cast<qint16>(page);
                break;
            }
        }
    }
    const bool pageExists = w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size();
    const refdata::PageRec page =
        pageExists ? refdata::gPages[w.CurrentPageId] : refdata::PageRec();
    if (resources.isEmpty())
        resources = page.Resources;

    int nextCol = w.LayoutFixedCols;
    if (!resources.isEmpty()) {
        const qint16 last = refdata::GetResFromString(resources);
        // The parse is shared: keep the entries before columns are made.
        const refdata::ResList entries = refdata::gResList;
        for (int i = 0; i <= last; ++i) {
            const refdata::ResListEntry& entry = entries[static_cast<size_t>(i)];
            if (isUsableResourceEntry(entry))
                addResourceColumn(w, grid, entry[refdata::kResId], nextCol);
        }
    } else {
        for (int id = 0; id < refdata::gResources.size() && id <= refdata::gResourceMax; ++id) {
            if (refdata::gResources[id].Defined != 0)
                addResourceColumn(w, grid, id, nextCol);
        }
    }
    grid.setCols(nextCol);

    if (nextCol > w.LayoutFixedCols) {
        finishColumns(w, grid);
        refdata::gDayStart = page.ZeitBeginn;
        refdata::gDayEnd = page.ZeitEnde;
        refdata::gSlotMinutes = page.TableTimeDiff;
        w.SetTableInterval();
        FitTableToForm(w);
        Fill_ListResources(w, -1, true, w.CurrentPageId, false);
        core::gIgnoreEvents = true;
        setShown(w.listResources, true);
        finishRows(w, grid);
        return;
    }

    grid.setRows(w.LayoutFixedRows);
    drawAgain.release();
    grid.setRedraw(true);
    core::gIgnoreEvents = false;
    ui::MsgBox(core::LoadText(411, {QStringLiteral("%s"), page.Name}), ui::vbExclamation,
               core::LoadText(410));
}

void InitDayTableSelected(calendar::FrmTerminliste& w, qint16 ResIndex) {
    if (refdata::gResourceMax < 0 || refdata::gResources.isEmpty())
        return;
    startDayPlanControls(w, false);
    if (w.listResources != nullptr) {
        core::gIgnoreEvents = true;
        w.listResources->setCurrentIndex(-1);
        w.listResources->setVisible(false);
    }
    w.SelectedResource = -1;

    w.SelectPageTab(QString::number(w.CurrentPageId));
    ui::GridModel& grid = w.grid();
    auto drawAgain = quietGrid(grid);
    startLayout(w, grid);

    int nextCol = w.LayoutFixedCols;
    for (int id = 0; id < refdata::gResources.size() && id <= refdata::gResourceMax; ++id) {
        if (refdata::gResources[id].Marked != 0)
            addResourceColumn(w, grid, id, nextCol);
    }
    grid.setCols(nextCol);
    if (nextCol == w.LayoutFixedCols) {
        grid.setRows(w.LayoutFixedRows);
        return;
    }
    finishColumns(w, grid);
    w.SelectedResource = static_cast<qint16>(grid.colData(w.LayoutFixedCols));
    refdata::SetDayRangeForResource(ResIndex);
    w.SetTableInterval();
    FitTableToForm(w);
    finishRows(w, grid);
}

void Fill_TimeRows(calendar::FrmTerminliste& w) {
    core::gIgnoreEvents = true;
    ui::GridModel& grid = w.grid();
    grid.setRedraw(false);
    ui::ScopeExit drawAgain([&grid] { grid.setRedraw(true); });

    QStringList labels;
    QList<bool> fullHours;
    vb::OleDate time = refdata::gDayStart;
    const vb::OleDate step = w.SlotLength > 0 ? w.SlotLength : 15.0 / 1440.0;
    do {
        labels << vb::Format(vb::Variant::fromDate(time), core::gTimeFormat);
        fullHours << (vb::Minute(time) == 0);
        time += step;
    } while (time <= refdata::gDayEnd + kDayEndTolerance);

    const int first = grid.fixedRows();
    grid.setRows(first + static_cast<int>(labels.size()));
    ForgetTimeCellMark();  // the labels are written anew
    for (int i = 0; i < labels.size(); ++i) {
        grid.setTextMatrix(first + i, 0, labels[i]);
        if (fullHours[i])
            ColorTableRow(grid, first + i, kFullHourColor, 0);
    }
    // The labels are shown whole in any time format ("10:00 A"); the data columns share
    // what a wider time column leaves.
    if (FitColumnToTexts(grid, 0))
        FitTableToForm(w);
    w.HasTimeRows = true;
}

}  // namespace timeslot

#include "views/timeslot/one_week_plan.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/vb_error.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/appointment_selection.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/day_plan_layout.h"
#include "views/timeslot/grid_sizing.h"
#include "views/timeslot/resource_picker.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_day_cells.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_grid.h"
#include "views/timeslot/week_query.h"

namespace timeslot {

namespace {

constexpr int kDaysPerWeek = 7;
constexpr int kWeekPrintCapacity = 5000;
constexpr int kTextRepairDatabase = 529;

bool isResourceId(int id) {
    return id >= 0 && id < refdata::gResources.size();
}

// Makes column `col` the column of a resource on day `day` (0 Monday); a Monday column
// becomes the resource's GridCol. Advances col.
void addColumn(ui::GridModel& grid, int& col, int resourceId, int day) {
    if (col >= grid.cols()) {
        grid.setCols(col + 1);  // a list that names a resource more than once
    }
    grid.setColData(col, resourceId);
    if (day == 0) {
        refdata::gResources[resourceId].GridCol = static_cast<qint16>(col);
    }
    ++col;
}

// The seven day blocks of columns, from column LayoutFixedCols on; col ends as the next
// free column, also when an error stops the blocks.
void buildDayBlocks(calendar::FrmTerminliste& w, QString list, int& col) {
    ui::GridModel& grid = w.grid();
    if (list.isEmpty()) {
        if (w.CurrentPageId < 0 || w.CurrentPageId >= refdata::gPages.size()) {
            throw vb::VbError(9);  // the shown page is not in the page table
        }
        list = refdata::gPages[w.CurrentPageId].Resources;
    }
    if (list.length() >= 2) {
        const qint16 last = refdata::GetResFromString(vb::Variant(list));
        for (int day = 0; day < kDaysPerWeek; ++day) {
            for (int e = 0; e <= last; ++e) {
                const refdata::ResListEntry& entry = refdata::gResList[e];
                // Only resources make columns: a service or an id outside the resources
                // has no column to show.
                if (entry[refdata::kResMark] < refdata::kInvalidEntry &&
                    entry[refdata::kResKind] < refdata::kServiceKind &&
                    isResourceId(entry[refdata::kResId])) {
                    addColumn(grid, col, entry[refdata::kResId], day);
                }
            }
        }
    } else {
        for (int day = 0; day < kDaysPerWeek; ++day) {
            for (int id = 0; id <= refdata::gResourceMax; ++id) {
                if (refdata::gResources[id].Defined != refdata::kFalse) {
                    addColumn(grid, col, id, day);
                }
            }
        }
    }
}

// Colours the cells of a block of the grid at once.
void colorBlock(ui::GridModel& grid, int top, int left, int bottom, int right, qint32 color) {
    grid.setFillStyle(ui::flexFillRepeat);
    grid.setRow(top);
    grid.setCol(left);
    grid.setRowSel(bottom);
    grid.setColSel(right);
    grid.setCellBackColor(color);
    grid.setFillStyle(ui::flexFillSingle);
    grid.setRow(top);
}

// Headers of the data columns: weekday, date, resource; widths; the cell map's header.
void writeDayHeaders(calendar::FrmTerminliste& w, vb::OleDate weekStart, int block) {
    ui::GridModel& grid = w.grid();
    for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
        const int day = (c - w.LayoutFixedCols) / block;
        const vb::OleDate date = weekStart + day;
        const qint32 resourceId = grid.colData(c);
        w.TableCells.at(0, c, 0) = static_cast<qint32>(DaySerial(date));
        w.TableCells.at(0, c, 1) = resourceId;
        const bool worked = IsWorkedWeekday(date);
        grid.setTextMatrix(0, c, WeekdayShortText(date));
        if (worked && IsWeekend(date)) {
            SetCellBackColor(grid, 0, c, kFullHourColor);
        }
        grid.setTextMatrix(1, c, DayMonthText(date));
        if (isResourceId(resourceId)) {
            const refdata::ResourceRec& resource = refdata::gResources[resourceId];
            grid.setTextMatrix(2, c, resource.Name);
            if (refdata::IsValidColorID(resource.ColorId)) {
                SetCellBackColor(grid, 2, c, refdata::GetColorValue(resource.ColorId));
            }
        }
        grid.setColWidth(c, worked ? ShownColumnWidth(w) : 0);
    }
}

// With the searched resources shown and neither a service nor a type chosen in the
// appointment window, the columns of the ticked resources are highlighted.
void highlightSearchedResources(calendar::FrmTerminliste& w) {
    if (!w.ShowSearchedResources || gMarkedMethodCount != 0 || gCurrentTerminType > 1) {
        return;
    }
    ui::GridModel& grid = w.grid();
    if (grid.rows() <= w.LayoutFixedRows) {
        return;
    }
    for (int c = w.LayoutFixedCols; c < grid.cols(); ++c) {
        const qint32 resourceId = w.TableCells.value(0, c, 1);
        if (isResourceId(resourceId) && refdata::gResources[resourceId].Marked != refdata::kFalse) {
            colorBlock(grid, w.LayoutFixedRows, c, grid.rows() - 1, c, w.ColorHighlight);
        }
    }
}

QString weekQuery(calendar::FrmTerminliste& w, vb::OleDate weekStart, qint16 ResId) {
    QString sql = WeekAppointmentSelect() + WeekOverlapCondition(weekStart, weekStart + 7);
    sql += WeekViewConditions(w.ShowBasicOnly);
    if (ResId >= 0) {
        sql += QStringLiteral(" AND (Resources LIKE '*D") + QString::number(ResId) +
               QStringLiteral(";*')");
    } else {
        sql += GetPageResourcesFilter();
    }
    return sql + WeekOrderBy(w.PrintAsText);
}

// One fill's running state.
struct WeekFill : WeekFillState {
    vb::OleDate weekStart = 0;
    int block = 1;  // the columns of a day
};

// The headers of the week: the calendar week over the time column, the day headers and
// the columns of the searched resources highlighted.
void writeHeaders(WeekFill& fill) {
    calendar::FrmTerminliste& w = fill.w;
    w.grid().setTextMatrix(
        0, 0,
        core::LoadText(kTextCalendarWeek) + QString::number(GetKalenderwoche(fill.weekStart)));
    fill.block = std::max(WeekBlockWidth(w), 1);
    writeDayHeaders(w, fill.weekStart, fill.block);
    highlightSearchedResources(w);
}

// Builds the texts of the current row, writes its print lines and places it into the
// columns of its resources on every day it touches.
void placeAppointment(WeekFill& fill, const db::Recordset& row) {
    calendar::FrmTerminliste& w = fill.w;
    const WeekAppointment a = ReadWeekAppointment(row);
    w.TableCells.keepStamp(a.Kennummer, ReadEditStamp(row));

    QString text = TypeText(a.Type);
    const QString personPart = AddPersonMarks(text, a, row);
    const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources), a.Kennummer);

    fill.print.startDay(w, a.Begin);
    w.PrintLines.set(fill.print.line, PrintTimeRange(a.Begin, a.End) + QStringLiteral("    ") +
                                          GetTerminResNames(last) + QLatin1Char(' ') +
                                          JoinCellText(text, a.Info));

    WeekServices services = AppendResourcesAndServices(text, last);
    if (core::gAppointmentinfo_im_Tagesplan && !a.Info.isEmpty()) {
        text = JoinCellText(text, a.Info);
    }
    ++fill.print.line;
    text += OperatorText(a.BearbeiterId);

    const QString& fullText = text;
    const QString followUp = services.followUpWithPerson(personPart, fullText);
    const qint32 appointmentColor =
        FirstValidColor({a.FarbId, TypeColorId(a.Type), services.methodColorId});
    const QList<DaySlots> days =
        AppointmentDaySlots(fill.rows, fill.weekStart, kDaysPerWeek - 1, a.Begin, a.End);

    for (int e = 0; e <= last; ++e) {
        const refdata::ResListEntry& entry = refdata::gResList[e];
        if (entry[refdata::kResKind] >= 4 || entry[refdata::kResMark] >= refdata::kInvalidEntry) {
            continue;
        }
        const int resourceId = entry[refdata::kResId];
        qint32 cellColor = appointmentColor;
        if (appointmentColor == core::gNormalTerminColor) {
            if (isResourceId(resourceId) &&
                refdata::IsValidColorID(refdata::gResources[resourceId].ColorId)) {
                services.resColorId = static_cast<qint16>(refdata::gResources[resourceId].ColorId);
            }
            if (refdata::IsValidColorID(services.resColorId)) {
                cellColor = refdata::GetColorValue(services.resColorId);
            }
        }
        if (!isResourceId(resourceId) || refdata::gResources[resourceId].GridCol <= 0) {
            continue;
        }
        const int mondayCol = refdata::gResources[resourceId].GridCol;
        for (const DaySlots& span : days) {
            const int col = mondayCol + span.day * fill.block;
            if (col >= w.grid().cols()) {
                continue;
            }
            MarkColumnBooked(w, col, a.Type);
            PutAppointmentInDayCells(w, fill.target, a, span, col, fullText, followUp, cellColor);
        }
    }
}

// The box of a query that failed: the error's text, a blank line and the advice to repair
// the database, with the program's own title.
void showQueryError(const QString& errorText) {
    ui::MsgBox(errorText + QStringLiteral("\r\n\r\n") + core::LoadText(kTextRepairDatabase),
               ui::vbCritical);
}

}  // namespace

int WeekBlockWidth(calendar::FrmTerminliste& w) {
    const int dataCols = w.grid().cols() - w.LayoutFixedCols;
    if (dataCols <= 0) {
        return 0;
    }
    return (dataCols + kDaysPerWeek - 1) / kDaysPerWeek;
}

void InitWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    const QString list = ResIndex >= 0 ? QStringLiteral("D%1;").arg(ResIndex) : QString();
    w.MarkedTerminIds.clear();
    calendar::gTableMode = calendar::kWeekPlanMode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    // Drawing and events come back whatever happens in the layout.
    WeekGridScope scope(w);
    ui::GridModel& grid = w.grid();
    StartWeekLayout(w);
    grid.setFixedCols(0);
    grid.setCols(refdata::gResourceMax * kDaysPerWeek + 10);
    grid.setRows(kWeekHeaderRows + 1);
    grid.setFixedRows(kWeekHeaderRows);
    w.ClearPageResourceColumns();
    w.ResetTableCells();
    grid.setTextMatrix(2, 0, core::LoadText(kTextTime));

    if (list.isEmpty()) {
        w.SelectedResource = -2;
    } else {
        w.SelectedResource = ResIndex < refdata::gResources.size() ? ResIndex : qint16(-1);
    }

    int nextCol = w.LayoutFixedCols;
    try {
        buildDayBlocks(w, list, nextCol);
        grid.setCols(nextCol);
    } catch (...) {
        // The columns made so far stay; the room left for further ones goes.
        const ui::ErrorDetails error = ui::errorDetails(std::current_exception());
        grid.setCols(nextCol);
        ui::MsgBox(error.text, ui::vbExclamation, QString::fromLatin1(kWeekLayoutErrorTitle));
    }

    // From here an error does not stop the layout: each step that fails is passed over.
    const auto resumeNext = [](const auto& step) {
        try {
            step();
        } catch (...) {
        }
    };
    resumeNext([&] {
        if (grid.cols() > w.LayoutFixedCols) {
            grid.setFixedCols(w.LayoutFixedCols);
        }
        w.GridFixedCols = static_cast<quint8>(grid.fixedCols());
    });
    resumeNext([&] {
        w.ShowCalendarViewControls();
        Fill_ListResources(w, -1, true, w.CurrentPageId, false);
        w.listResources->setVisible(true);
        w.ShowCalendarWeek(true);
        for (QPushButton* button : w.btnDateCount) {
            if (button != nullptr) {
                button->setVisible(false);
            }
        }
    });
    resumeNext([&] { Fill_TimeRows(w); });
    resumeNext([&] {
        grid.setRedraw(false);
        grid.setMergeRow(0, true);
        grid.setMergeRow(1, true);
        w.ResetCellAlignment(1);
    });
}

void Fill_WeekTable(calendar::FrmTerminliste& w, qint16 ResId) {
    if (refdata::gResourceMax < 0 || !vb::IsDate(vb::Variant(w.FormDateText()))) {
        return;
    }
    ui::GridModel& grid = w.grid();
    if (grid.cols() < 2) {
        return;
    }

    const vb::OleDate weekStart =
        static_cast<vb::OleDate>(DaySerial(core::GetWeekStart(core::gCurrentDate)));
    WeekFill fill{{w}, weekStart};
    RunWeekFill(
        fill,
        {
            .begin =
                [&] {
                    w.PrintLines.recreate(kWeekPrintCapacity + 1);
                    if (w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size()) {
                        w.PageStatusFilter = refdata::gPages[w.CurrentPageId].pg_apptype_filter;
                    }
                    const int tab = w.TabStrip1->currentIndex();
                    ShowWeekPrintTitle(
                        w, (tab >= 0 ? w.TabStrip1->tabText(tab) : QString()) +
                               QStringLiteral(" > ") +
                               vb::Format(vb::Variant::fromDate(weekStart), core::gDateFormat));
                },
            .searchedBackColor = w.ColorGrey,
            .writeHeaders = [&] { writeHeaders(fill); },
            .query = [&] { return weekQuery(w, weekStart, ResId); },
            .place = [&](const db::Recordset& row) { placeAppointment(fill, row); },
            .showError = showQueryError,
            .openErrorEndsFill = true,
        });
}

}  // namespace timeslot

#include "views/timeslot/resource_week.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "calendar/frm_terminliste.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "refdata/colors.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_styles.h"
#include "views/timeslot/cell_texts.h"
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

constexpr int kResourceWeekTableMode = 8;
constexpr int kResourceWeekPageType = 8;
constexpr int kPrintCapacity = 5000;
constexpr int kTextWeekSchedule = 142;

bool shownPageIsResourceWeek(const calendar::FrmTerminliste& w) {
    return w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size() &&
           refdata::gPages[w.CurrentPageId].PageType == kResourceWeekPageType;
}

QString resourceWeekQuery(calendar::FrmTerminliste& w, vb::OleDate first, int dayCount,
                          qint16 resourceId) {
    QString sql = WeekAppointmentSelect() + WeekOverlapCondition(first, first + dayCount + 1) +
                  QStringLiteral(" AND (Resources LIKE '*D") + QString::number(resourceId) +
                  QStringLiteral(";*')");
    if (w.ShowBasicOnly) {
        sql += QStringLiteral(" AND Termine.Basic = -1");
    }
    sql += QStringLiteral(" AND Status_id <> ") + QString::number(refdata::gDayNoteStatusId);
    return sql + WeekOrderBy(w.PrintAsText);
}

struct ResourceWeekFill {
    calendar::FrmTerminliste& w;
    ui::GridModel& grid;
    CellTarget target;
    qint16 resourceId = 0;
    vb::OleDate firstDay = 0;
    int lastDay = 0;
    SlotRows rows;
    WeekPrintLines print = {};
};

void placeAppointment(ResourceWeekFill& fill, const db::Recordset& row) {
    calendar::FrmTerminliste& w = fill.w;
    const WeekAppointment a = ReadWeekAppointment(row);

    QString text = a.Type != refdata::gDayNoteStatusId ? TypeText(a.Type) : QString();
    const QString personPart = AddPersonMarks(text, a, row);
    const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources));
    const WeekServices services = AppendResourcesAndServices(text, last);
    if (core::gAppointmentinfo_im_Tagesplan) {
        text = JoinCellText(text, a.Info);
    }

    fill.print.startDay(w, a.Begin);
    w.PrintLines.set(fill.print.line,
                     PrintTimeRange(a.Begin, a.End) + QStringLiteral("    ") + text);
    ++fill.print.line;

    text += OperatorText(a.BearbeiterId);
    const QString& fullText = text;
    const QString followUp =
        FollowUpText(refdata::trimBlanks(services.methodText + QStringLiteral("  ") + personPart),
                     services.methodText, fullText);
    const qint32 color =
        FirstValidColor({a.FarbId, TypeColorId(a.Type), services.methodColorId,
                         refdata::gResources[fill.resourceId].ColorId, services.resColorId});
    const bool greyWhenAvailable = a.PersonId > 0 || TypeWithoutPersons(a.Type);

    for (const DaySlots& span :
         AppointmentDaySlots(fill.rows, fill.firstDay, fill.lastDay, a.Begin, a.End)) {
        const int col = fill.grid.fixedCols() + span.day;
        MarkColumnBooked(w, col, a.Type);
        PutAppointmentInDayCells(w, fill.target, a, span, col, fullText, followUp, color,
                                 greyWhenAvailable);
    }
}

}  // namespace

void InitResourceWeekTable(calendar::FrmTerminliste& w, const QString& Resources) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    const int dayCount = ResourceWeekDayCount(w.CurrentPageId);
    if (Resources.isEmpty()) {
        if (!shownPageIsResourceWeek(w)) {
            w.SelectedResource = -2;
        }
    } else {
        const double id = vb::Val(Resources.mid(1));
        w.SelectedResource =
            id > refdata::gResources.size() - 1 ? qint16(-1) : static_cast<qint16>(id);
    }
    calendar::gTableMode = kResourceWeekTableMode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    w.MarkedTerminIds.clear();
    LayOutDayColumns(w, dayCount, [&] {
        w.lbKalenderwoche->setVisible(true);

        if (w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size()) {
            const refdata::PageRec& page = refdata::gPages[w.CurrentPageId];
            refdata::gDayStart = page.ZeitBeginn;
            refdata::gDayEnd = page.ZeitEnde;
            refdata::gSlotMinutes = page.TableTimeDiff;
        }
        w.SetTableInterval();

        Fill_ListResources(w, -1, false, w.CurrentPageId, false);
        w.listResources->setVisible(true);
    });
}

void Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    if (!vb::IsDate(vb::Variant(w.tbFormDate->text()))) {
        ui::MsgBox(QString::fromLatin1(kEnterWeekStartDate), ui::vbInformation,
                   core::LoadText(kTextWeekSchedule));
        return;
    }
    ui::GridModel& grid = w.grid();
    if (grid.cols() < 2) {
        return;
    }
    if (ResIndex < 0 || ResIndex > refdata::gResources.size() - 1) {
        ResIndex = 0;
    }
    const QString resourceName = refdata::gResources[ResIndex].Name;
    const bool resourceMarked = refdata::gResources[ResIndex].Marked != refdata::kFalse;

    w.PrintLines.recreate(kPrintCapacity + 1);
    ShowWeekPrintTitle(w, core::LoadText(kTextWeekSchedule) + QStringLiteral(" > ") +
                              w.tbFormDate->text() + QStringLiteral(" : ") + resourceName);

    const int dayCount = ResourceWeekDayCount(w.CurrentPageId);
    if (w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size()) {
        w.PageStatusFilter = refdata::gPages[w.CurrentPageId].pg_apptype_filter;
    }

    w.SelectListResource(ResIndex);
    w.ClearPageResourceColumns();
    refdata::gResources[ResIndex].GridCol = 1;  // so the cell texts leave it out

    ResourceWeekFill fill{w, grid, cellTarget(w), 0, 0, 0, SlotRows{}};
    fill.resourceId = ResIndex;
    fill.firstDay = static_cast<vb::OleDate>(DaySerial(core::gCurrentDate));

    OverlapIdList.clear();
    WeekGridScope scope(w, fill.print.line);
    PrepareWeekFill(w, resourceMarked ? w.ColorHighlight : w.ColorGrey);

    fill.lastDay = LastDayColumn(w, dayCount);
    WriteDayColumnHeaders(w, fill.firstDay, fill.lastDay, ResIndex);
    fill.rows = GridSlotRows(w);
    fill.target = cellTarget(w);

    const QString sql = resourceWeekQuery(w, fill.firstDay, dayCount, ResIndex);
    if (!ReadWeekQuery(scope, sql,
                       {[&](const db::Recordset& row) { placeAppointment(fill, row); }})) {
        return;
    }
    FinishWeekFill(scope, {.restoreTopRow = true, .statusText = resourceName});
}

}  // namespace timeslot

/*
 * Shows one resource's appointments in day columns over the days of the current page.
 * InitResourceWeekTable sets SelectedResource from the Resources argument, switches the mode and
 * page tab, and clears marked appointments. Inside the layout callback, it copies the page's day
 * start, day end and slot length into the shared refdata values before SetTableInterval, then
 * fills the picker from the page. Fill_ResourceWeekTable bounds ResIndex and passes RunWeekFill
 * its steps. For each row, placeResourceAppointment keeps the edit stamp, builds the text and a
 * print line, and then writes each day range through PutAppointmentInDayCells.
 */
#include "views/timeslot/resource_week.h"

#include <QComboBox>
#include <QLabel>

#include "calendar/calendar_state.h"
#include "calendar/frm_terminliste.h"
#include "core/program_preferences.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/val.h"
#include "refdata/column_values.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/timeslot/appointment_day_slots.h"
#include "views/timeslot/cell_placement.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/resource_picker.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_day_cells.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_fill_steps.h"
#include "views/timeslot/week_grid.h"
#include "views/timeslot/week_query.h"

namespace timeslot {

namespace {

constexpr int kResourceWeekPrintCapacity = 5000;

QString resourceWeekQuery(calendar::FrmTerminliste& w, vb::OleDate first, int dayCount,
                          qint16 resourceId) {
    // The pattern wraps the id as D<id>; so resource 1 matches "D1;" but not "D12;". The ordering
    // depends on PrintAsText.
    QString sql = WeekAppointmentSelect() + WeekOverlapCondition(first, first + dayCount + 1) +
                  QStringLiteral(" AND (Resources LIKE '*D") + QString::number(resourceId) +
                  QStringLiteral(";*')");
    sql += WeekViewConditions(w.ShowBasicOnly);
    return sql + WeekOrderBy(w.PrintAsText);
}

void placeResourceAppointment(DayColumnsFill& fill, qint16 resourceId, const db::Recordset& row) {
    calendar::FrmTerminliste& w = fill.w;
    const WeekAppointment a = ReadWeekAppointment(row);
    // The edit stamp is kept per appointment id.
    w.TableCells.keepStamp(a.Kennummer, ReadEditStamp(row));

    // Day notes get no type text.
    QString text = a.Type != refdata::gDayNoteStatusId ? TypeText(a.Type) : QString();
    // personPart is kept apart here for building the follow-up text below.
    const QString personPart = AddPersonMarks(text, a, row);
    const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources), a.Kennummer);
    const WeekServices services = AppendResourcesAndServices(text, last);
    // Info is joined into the cell text only when that preference is on.
    if (core::gAppointmentinfo_im_Tagesplan) {
        text = JoinCellText(text, a.Info);
    }

    // The print line takes the text before the operator is appended.
    fill.print.startDay(w, a.Begin);
    w.PrintLines.set(fill.print.line,
                     PrintTimeRange(a.Begin, a.End) + QStringLiteral("    ") + text);
    ++fill.print.line;

    text += OperatorText(a.BearbeiterId);
    const QString& fullText = text;
    const QString followUp = services.followUpWithPerson(personPart, fullText);
    // The resource's own colour comes before the resource colour found through the services.
    const qint32 color =
        FirstValidColor({a.FarbId, TypeColorId(a.Type), services.methodColorId,
                         refdata::gResources[resourceId].ColorId, services.resColorId});

    for (const DaySlots& span : fill.daySlots(a)) {
        const int col = w.grid().fixedCols() + span.day;
        MarkColumnBooked(w, col, a.Type);
        PutAppointmentInDayCells(w, fill.target, a, span, col, fullText, followUp, color);
    }
}

}  // namespace

void InitResourceWeekTable(calendar::FrmTerminliste& w, const QString& Resources) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    const int dayCount = ResourceWeekDayCount(w.CurrentPageId);
    // An empty Resources string sets -2 only outside a resource-week page, so that page keeps its
    // selection.
    if (Resources.isEmpty()) {
        if (!IsResourceWeekPage(w.CurrentPageId)) {
            w.SelectedResource = -2;
        }
    } else {
        // The text after the first character is read as a number. A value above the last resource
        // index becomes -1.
        const double id = vb::Val(Resources.mid(1));
        w.SelectedResource =
            id > refdata::gResources.size() - 1 ? qint16(-1) : static_cast<qint16>(id);
    }
    calendar::gTableMode = calendar::kResourceWeekMode;
    w.SelectPageTab(QString::number(w.CurrentPageId));
    w.MarkedTerminIds.clear();
    LayOutDayColumns(w, dayCount, [&] {
        w.ShowCalendarWeek(true);

        // The page's times and slot length are set before SetTableInterval runs. A page id out of
        // range keeps the previous values.
        if (w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size()) {
            const refdata::PageRec& page = refdata::gPages[w.CurrentPageId];
            refdata::gDayStart = page.ZeitBeginn;
            refdata::gDayEnd = page.ZeitEnde;
            refdata::gSlotMinutes = page.TableTimeDiff;
        }
        w.SetTableInterval();

        // The picker is filled from the current page with no all entry and no GridCol marking.
        Fill_ListResources(w, -1, false, w.CurrentPageId, false);
        w.listResources->setVisible(true);
    });
}

void Fill_ResourceWeekTable(calendar::FrmTerminliste& w, qint16 ResIndex) {
    if (refdata::gResourceMax < 0) {
        return;
    }
    if (!DayColumnsFillable(w)) {
        return;
    }
    // An index out of range, such as -1, falls back to resource 0.
    if (ResIndex < 0 || ResIndex > refdata::gResources.size() - 1) {
        ResIndex = 0;
    }
    const QString resourceName = refdata::gResources[ResIndex].Name;
    // The searched background is highlighted for a marked resource and grey otherwise.
    const bool resourceMarked = refdata::gResources[ResIndex].Marked != refdata::kFalse;
    const int dayCount = ResourceWeekDayCount(w.CurrentPageId);

    DayColumnsFill fill = ShownDaysFill(w);
    RunWeekFill(
        fill,
        {
            .begin =
                [&] {
                    ShowDayColumnsPrintTitle(w, kResourceWeekPrintCapacity, resourceName);
                    if (w.CurrentPageId >= 0 && w.CurrentPageId < refdata::gPages.size()) {
                        // The page's appointment type filter replaces PageStatusFilter only for a
                        // valid page id.
                        w.PageStatusFilter = refdata::gPages[w.CurrentPageId].pg_apptype_filter;
                    }
                    w.SelectListResource(ResIndex);
                    w.ClearPageResourceColumns();
                    refdata::gResources[ResIndex].GridCol = 1;  // so the cell texts leave it out
                    // OverlapIdList starts empty for every fill.
                    OverlapIdList.clear();
                },
            .searchedBackColor = resourceMarked ? w.ColorHighlight : w.ColorGrey,
            .writeHeaders = [&] { fill.writeHeaders(dayCount, ResIndex); },
            .query = [&] { return resourceWeekQuery(w, fill.firstDay, dayCount, ResIndex); },
            .place =
                [&](const db::Recordset& row) { placeResourceAppointment(fill, ResIndex, row); },
            .end = {.statusText = resourceName},
        });
}

}  // namespace timeslot

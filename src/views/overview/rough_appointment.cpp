/*
 * Builds what the rough list and rough overview share: a page's WHERE conditions for a period, one
 * appointment's texts and colour read from the current row, the colour walk over its resources,
 * and its print lines. ReadRoughAppointment parses the appointment's resource list, and the fills
 * then walk refdata::gResList from entry 0 to `last` with RoughCellColor.
 */
#include "views/overview/rough_appointment.h"

#include "calendar/frm_terminliste.h"
#include "core/program_preferences.h"
#include "platform/db/recordset.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "views/overview/overview_rows.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_days.h"
#include "views/timeslot/week_query.h"

namespace overview {

QString RoughPeriodConditions(const refdata::PageRec& page, vb::OleDate first, vb::OleDate end,
                              bool typeFilter) {
    QString sql = timeslot::WeekOverlapCondition(first, end);
    sql += MinDurationClause(page.pg_min_duration_filter);
    if (typeFilter) {
        sql += TypeFilterClause(page.pg_apptype_filter);
    }
    return sql;
}

RoughAppointment ReadRoughAppointment(const db::Recordset& row, bool withNote) {
    RoughAppointment r;
    r.a = timeslot::ReadWeekAppointment(row);
    QString text = TypeAndPersonText(r.a, row, 1);
    if (withNote) {
        text = timeslot::JoinCellText(text, r.a.Info);
    }
    r.last = refdata::GetResFromString(vb::Variant(r.a.Resources), r.a.Kennummer);
    // Copied before the resources and services are appended to text, so that the print line can
    // add the resource names on its own.
    r.printText = text;
    const timeslot::WeekServices services = timeslot::AppendResourcesAndServices(text, r.last);
    r.text = text;
    r.resColorId = services.resColorId;
    r.color = timeslot::FirstValidColor(
        {r.a.FarbId, timeslot::TypeColorId(r.a.Type), services.methodColorId});
    return r;
}

RoughCellColor::RoughCellColor(const RoughAppointment& r)
    : plain_(r.color == core::gNormalTerminColor), resColorId_(r.resColorId), color_(r.color) {}

qint32 RoughCellColor::next(qint16 resourceId) {
    if (!plain_) {
        return color_;
    }
    // A resource with a valid colour replaces the carried id. One without keeps the id of the
    // previous resource, or for the first cell the list's last valid colour id.
    if (resourceId >= 0 && resourceId < refdata::gResources.size() &&
        refdata::IsValidColorID(refdata::gResources[resourceId].ColorId)) {
        resColorId_ = static_cast<qint16>(refdata::gResources[resourceId].ColorId);
    }
    if (refdata::IsValidColorID(resColorId_)) {
        color_ = refdata::GetColorValue(resColorId_);
    }
    return color_;
}

void RoughPrintLines::add(calendar::FrmTerminliste& w, const RoughAppointment& r) {
    if (DayOf(r.a.Begin) != day) {
        day = DayOf(r.a.Begin);
        w.PrintLines.set(++line, ListDayHeading(r.a.Begin));
    }
    w.PrintLines.set(++line, PrintTimes(r.a.Begin, r.a.End) + QStringLiteral("    ") + r.printText +
                                 QLatin1Char(' ') + timeslot::GetTerminResNames(r.last));
}

}  // namespace overview

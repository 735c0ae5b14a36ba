/*
 * Forwards each overview call of the calendar window to the free function of the same name and
 * arguments in namespace overview. Those functions either lay out one view of the grid (Init...)
 * or fill it (Fill_...). The object holds no state of its own, so each call works only on the
 * window passed to it.
 */
#include "views/overview/overview_view_set.h"

#include "views/overview/appointment_list.h"
#include "views/overview/appointment_sequence.h"
#include "views/overview/free_slot_table.h"
#include "views/overview/rough_list.h"
#include "views/overview/rough_overview.h"
#include "views/overview/year_plans.h"

namespace overview {

void OverviewViewSet::ShowSQL(calendar::FrmTerminliste& w, const core::SqlCondition& WhereClause,
                              qint16 TimeSpan, const QString& myCaption) {
    // The call is qualified because, inside the member, an unqualified ShowSQL finds the member
    // itself first and would call itself again without end; the same holds for each forwarder
    // below.
    overview::ShowSQL(w, WhereClause, TimeSpan, myCaption);
}
void OverviewViewSet::Fill_SQLTable(calendar::FrmTerminliste& w) {
    overview::Fill_SQLTable(w);
}
void OverviewViewSet::InitPatientenTermineTable(calendar::FrmTerminliste& w) {
    overview::InitPatientenTermineTable(w);
}
void OverviewViewSet::Fill_PatientenTermineTable(calendar::FrmTerminliste& w, qint32 Patient_Id) {
    overview::Fill_PatientenTermineTable(w, Patient_Id);
}
void OverviewViewSet::InitGrobListeTable(calendar::FrmTerminliste& w) {
    overview::InitGrobListeTable(w);
}
void OverviewViewSet::Fill_GrobListeTable(calendar::FrmTerminliste& w) {
    overview::Fill_GrobListeTable(w);
}
void OverviewViewSet::InitCoarseTable(calendar::FrmTerminliste& w) {
    overview::InitCoarseTable(w);
}
void OverviewViewSet::Fill_CoarseTable(calendar::FrmTerminliste& w) {
    overview::Fill_CoarseTable(w);
}
void OverviewViewSet::InitYearTableWeeks(calendar::FrmTerminliste& w) {
    overview::InitYearTableWeeks(w);
}
void OverviewViewSet::InitYearTableMonths(calendar::FrmTerminliste& w) {
    overview::InitYearTableMonths(w);
}
void OverviewViewSet::Fill_YearTableWeeks(calendar::FrmTerminliste& w) {
    overview::Fill_YearTableWeeks(w);
}
void OverviewViewSet::Fill_YearTableMonths(calendar::FrmTerminliste& w) {
    overview::Fill_YearTableMonths(w);
}
void OverviewViewSet::InitTerminsequenzTable(calendar::FrmTerminliste& w, qint16 Kind) {
    overview::InitTerminsequenzTable(w, Kind);
}
void OverviewViewSet::Fill_TerminsequenzTable(calendar::FrmTerminliste& w) {
    overview::Fill_TerminsequenzTable(w);
}
void OverviewViewSet::InitGapTable(calendar::FrmTerminliste& w) {
    overview::InitGapTable(w);
}
void OverviewViewSet::Fill_GapTable(calendar::FrmTerminliste& w, const QString& StartDate) {
    overview::Fill_GapTable(w, StartDate);
}

}  // namespace overview

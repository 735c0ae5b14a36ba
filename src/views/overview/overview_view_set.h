/*
 * Declares the implementation of calendar::OverviewViews whose overrides each pass the window and
 * their arguments straight on to the overview function of the same name, so the interface's users
 * need none of the view headers that the .cpp includes.
 */
#pragma once

#include "calendar/overview_views.h"

// The overview views as the calendar window reaches them: the program installs one
// OverviewViewSet with calendar::setOverviewViews at start.
namespace overview {

// Keeps no members, so the one installed instance carries nothing from one call or window to the
// next.
class OverviewViewSet : public calendar::OverviewViews {
  public:
    void ShowSQL(calendar::FrmTerminliste& w, const core::SqlCondition& WhereClause,
                 qint16 TimeSpan, const QString& myCaption) override;
    void Fill_SQLTable(calendar::FrmTerminliste& w) override;
    void InitPatientenTermineTable(calendar::FrmTerminliste& w) override;
    void Fill_PatientenTermineTable(calendar::FrmTerminliste& w, qint32 Patient_Id) override;
    void InitGrobListeTable(calendar::FrmTerminliste& w) override;
    void Fill_GrobListeTable(calendar::FrmTerminliste& w) override;
    void InitCoarseTable(calendar::FrmTerminliste& w) override;
    void Fill_CoarseTable(calendar::FrmTerminliste& w) override;
    void InitYearTableWeeks(calendar::FrmTerminliste& w) override;
    void InitYearTableMonths(calendar::FrmTerminliste& w) override;
    void Fill_YearTableWeeks(calendar::FrmTerminliste& w) override;
    void Fill_YearTableMonths(calendar::FrmTerminliste& w) override;
    void InitTerminsequenzTable(calendar::FrmTerminliste& w, qint16 Kind) override;
    void Fill_TerminsequenzTable(calendar::FrmTerminliste& w) override;
    void InitGapTable(calendar::FrmTerminliste& w) override;
    void Fill_GapTable(calendar::FrmTerminliste& w, const QString& StartDate) override;
};

}  // namespace overview

#pragma once

#include <QString>
#include <QtGlobal>

#include "core/sql_condition.h"

// The overview views (a person's appointment list, condition lists, rough list and
// overview, year plans, appointment sequences, the free-slot table) as the calendar
// window reaches them. The
// program installs them at start; without an installation these modes show an empty grid
// with their title.
namespace calendar {

class FrmTerminliste;

class OverviewViews {
  public:
    virtual ~OverviewViews() = default;
    // The condition travels with its bound values; every refill of the list reuses both.
    virtual void ShowSQL(FrmTerminliste& w, const core::SqlCondition& WhereClause, qint16 TimeSpan,
                         const QString& myCaption) = 0;
    virtual void Fill_SQLTable(FrmTerminliste& w) = 0;
    virtual void InitPatientenTermineTable(FrmTerminliste& w) = 0;
    virtual void Fill_PatientenTermineTable(FrmTerminliste& w, qint32 Patient_Id) = 0;
    virtual void InitGrobListeTable(FrmTerminliste& w) = 0;
    virtual void Fill_GrobListeTable(FrmTerminliste& w) = 0;
    virtual void InitCoarseTable(FrmTerminliste& w) = 0;
    virtual void Fill_CoarseTable(FrmTerminliste& w) = 0;
    virtual void InitYearTableWeeks(FrmTerminliste& w) = 0;
    virtual void InitYearTableMonths(FrmTerminliste& w) = 0;
    virtual void Fill_YearTableWeeks(FrmTerminliste& w) = 0;
    virtual void Fill_YearTableMonths(FrmTerminliste& w) = 0;
    virtual void InitTerminsequenzTable(FrmTerminliste& w, qint16 Kind) = 0;
    virtual void Fill_TerminsequenzTable(FrmTerminliste& w) = 0;
    virtual void InitGapTable(FrmTerminliste& w) = 0;
    // StartDate: a text that reads as a date (the first day searched).
    virtual void Fill_GapTable(FrmTerminliste& w, const QString& StartDate) = 0;
};

// Installs the views (nullptr: none); the calendar window does not take ownership.
void setOverviewViews(OverviewViews* views);
OverviewViews* overviewViews();

}  // namespace calendar

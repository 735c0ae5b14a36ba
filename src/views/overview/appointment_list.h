#pragma once

#include <QString>
#include <QtGlobal>

#include "core/sql_condition.h"

namespace calendar {
class FrmTerminliste;
}

// The appointment lists of the calendar window: the list of the appointments that match a
// condition (view 4) and the list of one person's appointments with their prices (view 1),
// which share one layout: the start day and time, the end date and time, then one column
// per defined resource.
namespace overview {

// The most rows of the condition list, and of a person's list.
inline constexpr int kConditionListRows = 150;
inline constexpr int kPersonListRows = 2000;

// The query of the condition list for a time span (0 all, 1 future, 2 past): the
// condition's own "?" values are bound where it is used. The list reads one row past its
// limit, ordered by start and then by id, so that rows of the same start don't widen it.
QString ConditionListQuery(const QString& where, int timeSpan);

// The query of a person's list.
QString PersonListQuery(qint32 personId, int timeSpan, bool descending);

// Shows the list of the appointments that match WhereClause (with its bound values),
// narrowed by TimeSpan (0 all, 1 future, 2 past; below 0 future), titled myCaption.
void ShowSQL(calendar::FrmTerminliste& w, const core::SqlCondition& WhereClause, qint16 TimeSpan,
             const QString& myCaption);
// Lays out the list (gTableMode 1) and selects the time span CurrentTimeSpan.
void InitPatientenTermineTable(calendar::FrmTerminliste& w);
// Fills the condition list from the stored condition.
void Fill_SQLTable(calendar::FrmTerminliste& w);
// Fills the list of the appointments of person Patient_Id with prices and their sum.
void Fill_PatientenTermineTable(calendar::FrmTerminliste& w, qint32 Patient_Id);

}  // namespace overview

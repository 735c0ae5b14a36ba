#pragma once

#include <QString>
#include <QtGlobal>

#include "booking/booking_result.h"
#include "core/sql_condition.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// Deleting appointments by criteria: the conditions of the delete page of the appointment
// window (the appointment shown, its booking run, every equal appointment from a date on,
// a time range on all or on the ticked resources) and the deletion itself, which runs the
// DELETE and its change-log row in one write transaction. Every value is bound.
namespace booking {

// Option 0: the appointment shown, only while it still carries the edit stamp it was
// loaded with (0 for a row loaded without one): a row another workstation changed since
// is not matched.
core::SqlCondition SingleTerminCondition(qint32 terminId, vb::OleDate loadedStamp);

// Option 1: the appointments of the booking run, which share the loaded edit stamp. A row
// loaded without a stamp (0) belongs to no run: the condition is then that of the shown
// appointment alone, never every row without a stamp.
core::SqlCondition BookingRunCondition(vb::OleDate runStamp, bool personlessOnly, qint32 terminId);

// Option 4: the appointments equal to the shown one in time of day, type and resources.
struct EqualTerminCriteria {
    vb::OleDate beginTime = 0;  // times of day (the date part is ignored)
    vb::OleDate endTime = 0;
    int statusId = 0;
    QString resources;         // the window's resource list, compared as it stands
    vb::OleDate after = 0;     // only appointments beginning after this date; 0 for any
    bool sameWeekday = false;  // only on the weekday of `after`
    bool personlessOnly = false;
    qint32 personId = 0;  // above 0 (and not personlessOnly): only this person's
};
core::SqlCondition EqualTerminCondition(const EqualTerminCriteria& criteria);

// Options 2 and 3: the appointments overlapping Begin..End by more than two seconds at
// either end; ResourceCondition (the window's own resource ids, empty for all resources)
// narrows it.
core::SqlCondition RangeCondition(vb::OleDate begin, vb::OleDate end,
                                  const QString& resourceCondition, bool personlessOnly);

// How many rows a deletion must meet to be done.
enum class ExpectedRows {
    Any,  // none or many (a booking run, a range)
    One,  // the shown appointment: none means it was changed or deleted elsewhere
};

// Deletes the matching rows of Termine and, when change logging is on, writes one
// change-log row for terminId naming the statement, in one transaction. Done with
// rowsDeleted; Refused for an empty condition, and with the concurrency refusal
// (ModifiedElsewhereText) when ExpectedRows::One met no row; Failed with the error
// (nothing deleted).
BookingResult DeleteTermineWhere(db::Database& database, const core::SqlCondition& condition,
                                 qint32 terminId, const QString& stationName,
                                 ExpectedRows expected = ExpectedRows::Any);

}  // namespace booking

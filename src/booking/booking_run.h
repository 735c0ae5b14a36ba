#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

#include "booking/booking_result.h"
#include "booking/collision_recheck.h"
#include "booking/termin_statement.h"
#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// Booking runs of the appointment window: one appointment split into equal slices, or
// repeated on following days, written as new rows that share one edit stamp.
namespace booking {

// The most rows one run may write (the count must fit a 16-bit number).
inline constexpr int kMaxRunRows = 32767;

struct Slot {
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
};

// The steps of a run, or why there are none to book.
struct RunPlan {
    QList<Slot> steps;
    int count = 0;    // N of the question: slices, or days including the skipped ones
    QString refusal;  // not empty: the run can't be booked
};

// Splits begin..end into slices of intervalMinutes: as many as the length divided by the
// interval, halves to the even count, each one interval long from begin on. Refused for an
// interval of 0 or less and for more than kMaxRunRows slices.
RunPlan PlanSplitRun(vb::OleDate begin, vb::OleDate end, int intervalMinutes);

// Which days of a repeat are booked.
struct RepeatRule {
    double followingDays = 0;             // the number of further days (tbRepeatDays)
    std::array<bool, 8> weekdayTicked{};  // 1 Sunday .. 7 Saturday; none ticked: worked days
    std::array<bool, 8> weekdayWorked{};  // gWeekdays Enabled, 1 Sunday .. 7 Saturday
    double omitWeeks = 0;                 // with n above 1: one week booked, n - 1 weeks skipped
};

// The days of a repeat of begin..end (a single day): the start day and the following days,
// N = following days + 1 (halves to even) counting skipped days, each booked when its
// weekday is ticked (or, with none ticked, worked). Refused for more than kMaxRunRows days,
// for a week distance above kMaxRunRows and for a day past 31.12.9999.
RunPlan PlanRepeatRun(vb::OleDate begin, vb::OleDate end, const RepeatRule& rule);

struct RunRequest {
    TerminStatementParts parts;  // from BuildTerminSQL
    QList<Slot> steps;
    qint32 sourceTerminId = -1;       // the saved appointment the run was made from, else -1
    vb::OleDate sourceEditStamp = 0;  // its Datum_Bearbeitung as loaded
    // The source is a free placeholder taken over from the calendar: it gives way only
    // while it still has no person.
    bool sourceTakenOverPlaceholder = false;
    CollisionConsent consent;
    vb::OleDate now = 0;
    // Called after each step is written, with the number of rows written so far, inside
    // the transaction: it must ask nothing and let no events run (progress, tests).
    std::function<void(int written)> onStep;
};

// The appointments on the resources `resourceIds` that the steps overlap, with their
// stamps as they stand now: read when the user confirms a run, they are the rows of the
// run's days that the deletion option may delete (CollisionConsent::confirmedOnRun).
QList<SeenRow> ReadRowsOnSteps(db::Database& database, const QList<Slot>& steps,
                               const QList<int>& resourceIds);

// Books every slot in one write transaction: each step is re-checked for blocking
// collisions on the ticked resources, deletes the colliding appointments the user agreed
// to, deletes the source appointment (unchanged since loading) where the step overlaps it
// on its resources, and
// inserts the step with the run's stamp (unique among all rows). A blocking collision
// rolls the whole run back and names its day (blockedAt); so does any failure. Refused
// without a ticked resource (text 1137), for a resource list too long for its column and
// for a person deleted since the window loaded it.
// Done with rowsWritten 0 when no slot was given.
BookingResult BookRun(db::Database& database, const RunRequest& request);

}  // namespace booking

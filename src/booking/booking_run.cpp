/*
 * Plans and books runs of appointments. PlanSplitRun and PlanRepeatRun turn a begin and end into a
 * list of slots or a refusal text, using integer days and seconds from splitOleDate.
 * ReadRowsOnSteps reads the rows a user may agree to delete before booking. BookRun then writes
 * the planned slots in one transaction under one shared edit stamp, re-checking collisions slot by
 * slot.
 */
#include "booking/booking_run.h"

#include <cmath>

#include "booking/edit_stamp.h"
#include "booking/save_termin.h"
#include "core/date_formats.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

// The last day that can be stored: 31.12.9999.
constexpr qint64 kLastDay = 2958465;

RunPlan refusedPlan(const QString& why) {
    RunPlan plan;
    plan.refusal = why;
    return plan;
}

// count comes from nearbyint as a double and is printed without decimals.
QString tooManyRows(double count) {
    return core::LoadText(1163, {QStringLiteral("%s1"), QString::number(count, 'f', 0),
                                 QStringLiteral("%s2"), QString::number(kMaxRunRows)});
}

}  // namespace

RunPlan PlanSplitRun(vb::OleDate begin, vb::OleDate end, int intervalMinutes) {
    if (intervalMinutes <= 0)
        return refusedPlan(core::LoadText(1162));
    qint64 beginDays = 0, endDays = 0;
    int beginSeconds = 0, endSeconds = 0;
    vb::splitOleDate(begin, beginDays, beginSeconds);
    vb::splitOleDate(end, endDays, endSeconds);
    // Whole minutes from begin to end, truncated: 09:00 to 10:30 gives 90.
    const qint64 minutes = ((endDays - beginDays) * 86400 + endSeconds - beginSeconds) / 60;
    // 90 minutes at interval 60 gives 1.5, which rounds to 2. Each slice is a full interval, so
    // the last can run past end (10:00 to 11:00 here). A negative length gives no steps.
    const double count = std::nearbyint(double(minutes) / intervalMinutes);  // halves to even
    if (count > kMaxRunRows)
        return refusedPlan(tooManyRows(count));
    RunPlan plan;
    plan.count = int(count);
    const qint64 start = beginDays * 86400 + beginSeconds;
    for (int i = 0; i < plan.count; ++i) {
        // Each slot is computed from begin and i rather than from the previous slot, in whole
        // seconds.
        const qint64 from = start + qint64(i) * intervalMinutes * 60;
        const qint64 to = from + qint64(intervalMinutes) * 60;
        plan.steps << Slot{vb::joinOleDate(from / 86400, int(from % 86400)),
                           vb::joinOleDate(to / 86400, int(to % 86400))};
    }
    return plan;
}

RunPlan PlanRepeatRun(vb::OleDate begin, vb::OleDate end, const RepeatRule& rule) {
    // followingDays 6 gives 7 days counted, including skipped and unticked ones.
    const double count = std::nearbyint(rule.followingDays + 1);
    if (count > kMaxRunRows)
        return refusedPlan(tooManyRows(count));
    if (rule.omitWeeks > kMaxRunRows)
        return refusedPlan(
            core::LoadText(3203, {QStringLiteral("%s1"), QString::number(rule.omitWeeks, 'f', 0),
                                  QStringLiteral("%s2"), QString::number(kMaxRunRows)}));
    // The days skipped after each booked week (whole weeks of the distance).
    const int skipped = rule.omitWeeks > 1 ? (int(rule.omitWeeks) - 1) * 7 : 0;
    qint64 day = 0, endDay = 0;
    int beginSeconds = 0, endSeconds = 0;
    vb::splitOleDate(begin, day, beginSeconds);
    vb::splitOleDate(end, endDay, endSeconds);
    // The end's day offset from begin is reused for every step, so an appointment past midnight
    // keeps its length on each day.
    const qint64 span = endDay - day;
    bool weekdayMode = false;
    // Only weekdays 1 to 7 are examined, so a tick at index 0 has no effect.
    for (int d = 1; d <= 7; ++d)
        weekdayMode = weekdayMode || rule.weekdayTicked[d];
    RunPlan plan;
    plan.count = int(count);
    --day;  // each step moves on by one day first
    for (int i = 1; i <= plan.count; ++i) {
        ++day;
        // Tested against the step's end day. Passing the last day refuses the whole run and
        // discards the steps already planned.
        if (day + span > kLastDay)
            return refusedPlan(core::LoadText(1164));
        const int weekday = vb::Weekday(vb::joinOleDate(day, 0));
        // Days that are not ticked (or not worked) still use up one of the N counted days but get
        // no slot.
        if (weekdayMode ? rule.weekdayTicked[weekday] : rule.weekdayWorked[weekday])
            plan.steps << Slot{vb::joinOleDate(day, beginSeconds),
                               vb::joinOleDate(day + span, endSeconds)};
        // i advances with the skipped days, so skipped weeks use up N: with N 21 and omitWeeks 2,
        // days 1 to 7 and 15 to 21 are booked.
        if (skipped > 0 && i % 7 == 0) {
            day += skipped;
            i += skipped;
        }
    }
    return plan;
}

QList<SeenRow> ReadRowsOnSteps(db::Database& database, const QList<Slot>& steps,
                               const QList<int>& resourceIds) {
    QList<SeenRow> rows;
    // Each step is queried on its own, so a row overlapping several steps appears once per step.
    for (const Slot& slot : steps)
        for (const CollidingRow& row :
             ReadCollidingRows(database, slot.begin, slot.end, resourceIds, 0))
            rows << SeenRow{row.id, row.stamp};
    return rows;
}

BookingResult BookRun(db::Database& database, const RunRequest& request) {
    const TerminStatementParts& parts = request.parts;
    // Refusals before the transaction write nothing.
    if (!parts.AnyDocRoomTicked)
        return BookingResult::refused(core::LoadText(
            1137, {QStringLiteral("%s"), QLatin1Char('(') + refdata::gTermPractitioner +
                                             QStringLiteral(" / ") + refdata::gTermRoom +
                                             QLatin1Char(')')}));
    for (const QString& tooLong : {ResourcesTooLongText(parts), NameTooLongText(parts)})
        if (!tooLong.isEmpty())
            return BookingResult::refused(tooLong);
    if (request.steps.isEmpty())
        return {};

    const QList<int> resourceIds = ResourceIdsOf(parts.TerminResources);

    BookingResult result;
    try {
        // A return before commit() leaves the run uncommitted, so a collision on a later slot also
        // undoes the slots written before it.
        db::Transaction transaction(database);
        // Checked inside the transaction, so a person deleted by another workstation after loading
        // is seen at write time.
        if (const QString gone = PersonGoneText(database, parts.TerminPatId); !gone.isEmpty())
            return BookingResult::refused(gone);
        TerminStatementParts stamped = parts;
        // One stamp for the run, set both in NewEditStamp and in the bound values at stampIndex,
        // so every inserted row carries it.
        result.stamp = UniqueEditStamp(database, request.now);
        stamped.NewEditStamp = result.stamp;
        stamped.values[stamped.stampIndex] = vb::Variant::fromDate(result.stamp);

        for (const Slot& slot : request.steps) {
            // Rows of this run never collide with the run: its steps do not overlap.
            QList<CollidingRow> rows =
                ReadCollidingRows(database, slot.begin, slot.end, resourceIds, 0);
            QList<vb::Variant> doomed;
            QList<CollidingRow> remaining;
            for (const CollidingRow& row : rows) {
                // The source appointment gives way to the steps that overlap it, unless
                // another workstation changed it since it was loaded.
                const bool source = row.id == request.sourceTerminId &&
                                    SameEditStamp(row.stamp, request.sourceEditStamp) &&
                                    !(request.sourceTakenOverPlaceholder && row.patientId > 0);
                if (source || DeletedByConsent(row, request.consent))
                    doomed << vb::Variant::fromLong(row.id);
                else
                    remaining << row;
            }
            // Rows set apart for deletion are left out first, so a row the user agreed to delete
            // never blocks.
            if (const int blocking = FirstBlockingRow(remaining, request.consent); blocking >= 0) {
                BookingResult stopped = BookingResult::collision(core::LoadText(
                    1161, {QStringLiteral("%s1"),
                           // The time as the window shows times (12-hour where set).
                           vb::Format(vb::Variant::fromDate(slot.begin),
                                      core::gDateFormat + QLatin1Char(' ') + core::gTimeFormat),
                           QStringLiteral("%s2"), QString::number(remaining.at(blocking).id)}));
                stopped.blockedAt = slot.begin;
                return stopped;
            }
            // Deletes run only after the slot is known to have no blocking row.
            for (const vb::Variant& id : doomed)
                result.rowsDeleted += database.execute(
                    QStringLiteral("DELETE FROM Termine WHERE Kennummer = ?"), {id});
            const BoundStatement insert = RunStepStatement(stamped, slot.begin, slot.end);
            database.execute(insert.sql, insert.params);
            ++result.rowsWritten;
            if (request.onStep)
                request.onStep(result.rowsWritten);
        }
        transaction.commit();
        return result;
    } catch (const db::DbError& error) {
        return BookingResult::failed(WriteFailureText(error));
    }
}

}  // namespace booking

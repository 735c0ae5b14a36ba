/*
 * Plans and runs the copy of a pattern week or pattern day onto a series of target weeks or days.
 * PlanPatternCopy works out the pattern's bounds and every target with its whole-day offset before
 * anything is written. It refuses a day copy onto the pattern day, a run reaching past 31 December
 * 9999, or more targets than MaxCopyTargets allows. RunPatternCopy then walks the plan's targets
 * inside one transaction, erasing each target's area when asked and inserting shifted copies of
 * the pattern rows, all under one edit stamp. The run takes its options from the request and its
 * dates from the plan, so both must describe the same copy.
 */
#include "booking/pattern_copy.h"

#include <algorithm>
#include <cmath>

#include "booking/edit_stamp.h"
#include "core/station_registration.h"
#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/variant.h"

namespace booking {

namespace {

// Drops the time of day, keeping only the whole days that splitOleDate yields.
vb::OleDate wholeDay(vb::OleDate value) {
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(value, days, seconds);
    return static_cast<vb::OleDate>(days);
}

// 0 Monday to 6 Sunday.
int weekdayFromMonday(vb::OleDate day) {
    // With Weekday counting 1 Sunday to 7 Saturday, adding 5 and taking the remainder by 7 puts
    // Monday (2) at 0 and Sunday (1) at 6.
    return (vb::Weekday(day) + 5) % 7;
}

vb::OleDate mondayOf(vb::OleDate day) {
    return wholeDay(day) - weekdayFromMonday(day);
}

// Erases what lies in the area of a target, as far as the options allow. The dates are
// bound, so every target runs the one statement prepared for the first.
void eraseTarget(db::Database& database, const PatternCopyRequest& request, vb::OleDate from,
                 vb::OleDate to) {
    // The rows deleted overlap the half-open span from `from` to `to`: they begin before its end
    // and end after its start, further narrowed by the overlap condition. The two dates are bound
    // first, `to` before `from`, and the condition's own parameters follow.
    const core::SqlCondition overlap = core::TermineOverlapCondition(from, to);
    QString sql =
        QStringLiteral("DELETE * FROM Termine WHERE Datum_Beginn < ? AND Datum_Ende > ? AND ") +
        overlap.where;
    // The options only narrow the delete: eraseBasicOnly deletes just rows whose Basic is not 0,
    // and keepWithPersons deletes just rows with Patient_Id 0 or below.
    if (request.eraseBasicOnly) {
        sql += QStringLiteral(" AND Basic <> 0");
    }
    if (request.keepWithPersons) {
        sql += QStringLiteral(" AND Patient_Id <= 0");
    }
    database.execute(sql + QLatin1Char(';'),
                     QList<vb::Variant>{vb::Variant::fromDate(to), vb::Variant::fromDate(from)} +
                         overlap.params);
}

// Copies the pattern rows that begin from `from` to the pattern's end, `offset` days on.
// The dates, the offset and the stamp are bound, as in eraseTarget.
int copyPattern(db::Database& database, const PatternCopyRequest& request,
                const PatternCopyPlan& plan, vb::OleDate from, qint32 offset, vb::OleDate stamp) {
    // One INSERT ... SELECT per target re-inserts each pattern row that begins in [from,
    // patternEnd). Its begin and end move by `offset` days and Datum_Bearbeitung becomes the run's
    // stamp. Basic is -1 when the plan marks copies as pattern and is otherwise taken over. The
    // parameters bind in the order offset, offset, stamp, from, patternEnd.
    const QString sql =
        QStringLiteral(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, [Name], Resources, Info, "
            "Farb_Id, Status_Id, Bearbeiter_Id, Datum_Bearbeitung, Anwesend, Basic) SELECT "
            "Datum_Beginn + ?, Datum_Ende + ?, Patient_Id, [Name], Resources, Info, Farb_Id, "
            "Status_Id, Bearbeiter_Id, ?, Anwesend") +
        (plan.markAsPattern ? QStringLiteral(", -1 AS Basic") : QStringLiteral(", Basic")) +
        QStringLiteral(" FROM Termine WHERE Datum_Beginn >= ? AND Datum_Beginn < ?") +
        (request.basicOnly ? QStringLiteral(" AND Basic = -1;") : QStringLiteral(";"));
    const vb::Variant days = vb::Variant::fromLong(offset);
    return database.execute(sql,
                            {days, days, vb::Variant::fromDate(stamp), vb::Variant::fromDate(from),
                             vb::Variant::fromDate(plan.patternEnd)});
}

}  // namespace

int MaxCopyTargets(CopyMode mode) {
    return mode == CopyMode::Week ? kMaxCopyWeeks : kMaxCopyDays;
}

PatternCopyPlan PlanPatternCopy(const PatternCopyRequest& request, CopyRefusal& refusal) {
    refusal = CopyRefusal::None;
    PatternCopyPlan plan;
    const bool week = request.mode == CopyMode::Week;
    vb::OleDate target = 0;
    if (week) {
        // Week mode works from Mondays, so each target's offset is a multiple of 7. The target
        // date's own weekday is kept as weekdayOffset and used for the first target only. A week
        // target equal to the pattern week is not refused; it is marked isPattern and skipped by
        // the run.
        plan.patternStart = mondayOf(request.patternDate);
        plan.patternEnd = plan.patternStart + 7;
        target = mondayOf(request.targetDate);
        plan.weekdayOffset = weekdayFromMonday(request.targetDate);
        // Only more than one further week marks the copies as pattern rows; day mode and counts 0
        // or 1 keep each row's own Basic.
        plan.markAsPattern = request.count > 1;
    } else {
        plan.patternStart = wholeDay(request.patternDate);
        plan.patternEnd = plan.patternStart + 1;
        target = wholeDay(request.targetDate);
        // Unlike week mode, where a target equal to the pattern is only skipped, day mode refuses
        // it outright.
        if (target == plan.patternStart) {
            refusal = CopyRefusal::SameDay;
            return plan;
        }
    }
    const vb::OleDate lastDate = vb::DateSerial(9999, 12, 31);
    const int count = std::max(0, request.count);
    // step is the distance in days between targets: 7 times weekDistance in week mode when
    // weekDistance is 2 or more, else 7, and 1 in day mode. advance is how much of count each
    // target uses up.
    const int step =
        week ? 7 * std::max(1, request.weekDistance >= 2 ? request.weekDistance : 1) : 1;
    const int advance = week && request.weekDistance >= 2 ? request.weekDistance : 1;
    // The run must end by 31 December 9999; refuse before building a single target past it.
    const double steps = std::ceil((static_cast<double>(count) + 1) / advance);
    // steps equals the loop's number of targets, floor(count / advance) + 1. Example: count 4 with
    // weekDistance 2 gives steps 3 and step 14, so the targets are T, T+14 and T+28, and T+41 is
    // tested against the last date.
    if (target + steps * step - 1 > lastDate) {
        refusal = CopyRefusal::OutOfRange;
        return plan;
    }
    // Tested after the range, so a run both too long and out of range reports OutOfRange.
    if (steps > MaxCopyTargets(request.mode)) {
        refusal = CopyRefusal::TooMany;
        return plan;
    }
    // Each target's offset is its distance in whole days from the pattern start. first marks the
    // target at i 0.
    for (int i = 0; i <= count; i += advance) {
        plan.targets.append({target, static_cast<qint32>(target - plan.patternStart),
                             target == plan.patternStart, i == 0});
        target += step;
    }
    // target has already moved one step past the last target, so lastDay is that target's final
    // day.
    plan.lastDay = target - 1;
    return plan;
}

PatternCopyResult RunPatternCopy(db::Database& database, const PatternCopyRequest& request,
                                 const PatternCopyPlan& plan) {
    PatternCopyResult result;
    // Refused before any transaction is opened or stamp taken.
    if (core::gReadOnly) {
        result.status = CopyStatus::Refused;
        result.refusal = CopyRefusal::ReadOnly;
        return result;
    }
    const bool week = request.mode == CopyMode::Week;
    try {
        db::Transaction transaction(database);
        // One stamp, taken inside the transaction, goes on every copy of the run.
        result.stamp = UniqueEditStamp(database, request.now);
        for (const CopyTarget& t : plan.targets) {
            if (t.isPattern) {
                continue;
            }
            // Only the first week starts at the target date's weekday. Example: with a Wednesday,
            // weekdayOffset is 2, so the erase covers that week's Wednesday to Sunday and only
            // pattern rows from the pattern's Wednesday on are copied. Later weeks and every day
            // target use the whole span.
            const int shift = week && t.first ? plan.weekdayOffset : 0;
            if (request.eraseTarget) {
                // The erase of a target runs before its copy, so the fresh copies are not among
                // the rows deleted.
                eraseTarget(database, request, t.start + shift, t.start + (week ? 7 : 1));
            }
            result.rowsCopied += copyPattern(database, request, plan, plan.patternStart + shift,
                                             t.offset, result.stamp);
        }
        // Reached only when every target went through; an exception skips the commit.
        transaction.commit();
    } catch (const std::exception& e) {
        // The counts and stamp are reset so a failed run reports no copies.
        result.status = CopyStatus::Failed;
        result.error = QString::fromUtf8(e.what());
        result.rowsCopied = 0;
        result.stamp = 0;
    }
    return result;
}

}  // namespace booking

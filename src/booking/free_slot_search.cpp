#include "booking/free_slot_search.h"

#include <QList>
#include <algorithm>

#include "booking/collision_check.h"
#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/date_functions.h"

namespace booking {

namespace {

constexpr qint64 kMinutesPerDay = 1440;

// An appointment that can block candidates of the day being searched, with the ticked
// resources it occupies (none for an appointment of the person).
struct Blocker {
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    QSet<int> ticked;
};

qint64 floorDay(qint64 minute) {
    return minute >= 0 ? minute / kMinutesPerDay
                       : -((-minute + kMinutesPerDay - 1) / kMinutesPerDay);
}

vb::OleDate instant(qint64 minute) {
    const qint64 day = floorDay(minute);
    return vb::joinOleDate(day, static_cast<int>((minute - day * kMinutesPerDay) * 60));
}

double number(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? 0.0 : value.toDouble();
}

// The appointments that can block a candidate from `from` to `to`: those the collision
// check would read for that whole window, and, when the person may not be booked twice,
// the person's other appointments in it.
QList<Blocker> readBlockers(db::Database& database, const FreeSlotRequest& request,
                            vb::OleDate from, vb::OleDate to) {
    QList<Blocker> blockers;
    CollisionRequest window;
    window.begin = from;
    window.end = to;
    window.terminId = request.terminId;
    const core::SqlCondition query = CollisionQuery(window);
    db::Recordset rs =
        database.openRecordset(query.where, db::RecordsetType::ForwardOnly, query.params);
    for (; !rs.eof(); rs.moveNext()) {
        Blocker blocker{number(rs.value(QStringLiteral("Datum_Beginn"))),
                        number(rs.value(QStringLiteral("Datum_Ende"))),
                        OccupiedResources(rs.value(QStringLiteral("Resources")))};
        blocker.ticked.intersect(request.ticked);
        if (!blocker.ticked.isEmpty()) {
            blockers.append(std::move(blocker));
        }
    }
    if (request.patSimultaneousProhibit && request.patId > 0) {
        const vb::OleDate earliestEnd = from + kOverlapTolerance;
        const vb::OleDate latestBegin = to - kOverlapTolerance;
        const core::SqlCondition overlap = core::TermineOverlapCondition(earliestEnd, latestBegin);
        QString where = QStringLiteral("Patient_Id = ? AND Datum_Ende > ? AND Datum_Beginn < ?");
        QList<vb::Variant> params{vb::Variant::fromLong(request.patId),
                                  vb::Variant::fromDate(earliestEnd),
                                  vb::Variant::fromDate(latestBegin)};
        if (request.terminId > 0) {
            where += QStringLiteral(" AND Kennummer <> ?");
            params << vb::Variant::fromLong(request.terminId);
        }
        db::Recordset own = database.openRecordset(
            QStringLiteral("SELECT Datum_Beginn, Datum_Ende FROM Termine WHERE ") + where +
                QStringLiteral(" AND ") + overlap.where + QLatin1Char(';'),
            db::RecordsetType::ForwardOnly, params << overlap.params);
        for (; !own.eof(); own.moveNext()) {
            blockers.append({number(own.value(QStringLiteral("Datum_Beginn"))),
                             number(own.value(QStringLiteral("Datum_Ende"))),
                             {}});
        }
    }
    return blockers;
}

// Whether the candidate is occupied, judged as the collision check judges it: an
// appointment blocks when it overlaps by more than the tolerance; strict, any ticked
// resource taken occupies the slot; tolerant, only all of them; the person's own other
// appointments always do.
bool occupied(const QList<Blocker>& blockers, const FreeSlotRequest& request, vb::OleDate start,
              vb::OleDate end) {
    QSet<int> taken;
    for (const Blocker& blocker : blockers) {
        if (blocker.begin < end - kOverlapTolerance && blocker.end > start + kOverlapTolerance) {
            if (blocker.ticked.isEmpty()) {
                return true;
            }
            taken.unite(blocker.ticked);
        }
    }
    if (taken.isEmpty()) {
        return false;
    }
    return !request.anyFree || taken.size() >= request.ticked.size();
}

}  // namespace

FreeSlotResult FindNextFreeSlot(db::Database& database, const FreeSlotRequest& request,
                                const std::function<bool()>& nextDay) {
    FreeSlotResult result;
    const qint64 step = std::max(1, request.stepMinutes);
    const qint64 length = request.lengthMinutes > 0 ? request.lengthMinutes : step;
    qint64 days = 0;
    int seconds = 0;
    vb::splitOleDate(request.firstStart, days, seconds);
    qint64 start = days * kMinutesPerDay + seconds / 60;
    int daysMoved = 0;
    qint64 loadedDay = -1;
    bool loaded = false;
    QList<Blocker> blockers;
    for (;;) {
        qint64 day = floorDay(start);
        // A candidate must end within its day's window; the next one is on the next
        // worked day, at the window's start.
        while (start + length > day * kMinutesPerDay + request.dayEndMinute) {
            int tries = 0;
            do {
                ++day;
                ++daysMoved;
                ++tries;
            } while (!request.weekdayWorked[vb::Weekday(static_cast<vb::OleDate>(day))] &&
                     tries <= 7);
            if (tries > 7) {
                result.outcome = FreeSlotOutcome::NoWorkedDay;
                return result;
            }
            if (daysMoved > request.searchDays) {
                result.outcome = FreeSlotOutcome::NotInRange;
                return result;
            }
            start = day * kMinutesPerDay + request.dayStartMinute;
            result.movedDay = true;
            result.dayOfStart = static_cast<vb::OleDate>(day);
            result.dayOfEnd = static_cast<vb::OleDate>(floorDay(start + length));
        }
        result.tried = true;
        result.start = instant(start);
        result.end = instant(start + length);
        if (!loaded || loadedDay != day) {
            if (loaded && nextDay && !nextDay()) {
                result.outcome = FreeSlotOutcome::Cancelled;
                return result;
            }
            blockers = readBlockers(database, request, result.start,
                                    instant(day * kMinutesPerDay + request.dayEndMinute));
            loadedDay = day;
            loaded = true;
        }
        if (!occupied(blockers, request, result.start, result.end)) {
            result.outcome = FreeSlotOutcome::Found;
            return result;
        }
        start += step;
    }
}

}  // namespace booking

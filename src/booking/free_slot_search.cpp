#include "booking/free_slot_search.h"

#include <QBitArray>
#include <QHash>
#include <QList>
#include <algorithm>

#include "booking/collision_check.h"
#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/db/row_reader.h"
#include "platform/db/shared_read.h"
#include "platform/vb/date_functions.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

constexpr qint64 kMinutesPerDay = 1440;
// The most days one read covers: blocks grow from one day (a slot is mostly found on the
// first day) by doubling up to this.
constexpr int kMaxBlockDays = 64;

// The ticked resources an appointment occupies, one bit per ticked resource (in the order
// of `TickedResources::ids`).
using ResourceBits = QBitArray;

// An appointment that can block candidates, with the ticked resources it occupies (none
// for an appointment of the person).
struct Blocker {
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    ResourceBits ticked;
};

qint64 floorDay(qint64 minute) {
    return minute >= 0 ? minute / kMinutesPerDay
                       : -((-minute + kMinutesPerDay - 1) / kMinutesPerDay);
}

vb::OleDate instant(qint64 minute) {
    const qint64 day = floorDay(minute);
    return vb::joinOleDate(day, static_cast<int>((minute - day * kMinutesPerDay) * 60));
}

// Which ticked resources a resource text occupies. A day's rows carry few distinct texts,
// so each is parsed once; a text that holds no ticked resource gives empty bits and its
// rows are passed over.
class TickedResources {
  public:
    explicit TickedResources(const QSet<int>& ticked) : ids_(ticked.values()) {
        std::sort(ids_.begin(), ids_.end());
    }

    int count() const { return static_cast<int>(ids_.size()); }

    // The bits of the text whose UTF-8 bytes are `resources` (looked up without a copy).
    const ResourceBits& of(QByteArrayView resources, bool isNull) {
        const QByteArray key = QByteArray::fromRawData(resources.data(), resources.size());
        auto it = known_.constFind(key);
        if (it == known_.constEnd()) {
            const QSet<int> occupied = OccupiedResources(
                isNull ? vb::Variant::null() : vb::Variant(QString::fromUtf8(resources)));
            ResourceBits bits(count());
            for (int i = 0; i < count(); ++i) {
                bits.setBit(i, occupied.contains(ids_[i]));
            }
            it = known_.insert(QByteArray(resources.data(), resources.size()), bits);
        }
        return *it;
    }

  private:
    QList<int> ids_;
    QHash<QByteArray, ResourceBits> known_;
};

// The appointments that can block a candidate from `from` to `to`: the rows the collision
// check reads for that window (other than the edited appointment and the day notes) that
// occupy a ticked resource, and, when the person may not be booked twice, the person's
// other appointments in it. The window's rows of up to a day are read as one range of the
// index that holds every column asked for (no table row looked up: a practice's file holds
// a day's rows scattered over the table in the order of their booking), the few longer
// ones through their own indexes; stepped row by row.
QList<Blocker> readBlockers(db::Database& database, const FreeSlotRequest& request,
                            TickedResources& ticked, vb::OleDate from, vb::OleDate to) {
    QList<Blocker> blockers;
    const vb::OleDate earliestEnd = from + kOverlapTolerance;
    const vb::OleDate latestBegin = to - kOverlapTolerance;
    QString where = QStringLiteral("Datum_Beginn < ? AND Datum_Ende > ?");
    QList<vb::Variant> params{vb::Variant::fromDate(latestBegin),
                              vb::Variant::fromDate(earliestEnd)};
    if (request.terminId > 0) {
        where += QStringLiteral(" AND Termine.Kennummer <> ?");
        params << vb::Variant::fromLong(request.terminId);
    }
    const QString select =
        QStringLiteral("SELECT Datum_Beginn, Datum_Ende, Resources FROM Termine WHERE ") + where +
        QStringLiteral(" AND Status_id <> ") + QString::number(refdata::gDayNoteStatusId) +
        QStringLiteral(" AND ");
    const core::TermineOverlapBranches branches =
        core::TermineOverlapSplit(earliestEnd, latestBegin);
    // Both parts in one look at the file: every row in exactly one of them.
    const db::SharedRead reads(database);
    for (const QString& branch : {branches.shortRows, branches.longRows}) {
        db::RowReader rows(database, select + branch + QLatin1Char(';'), params);
        while (rows.next()) {
            const ResourceBits& bits = ticked.of(rows.utf8(2), rows.isNull(2));
            if (bits.count(true) > 0) {
                blockers.append({rows.number(0), rows.number(1), bits});
            }
        }
    }
    if (request.patSimultaneousProhibit && request.patId > 0) {
        QString own = QStringLiteral("Patient_Id = ? AND Datum_Ende > ? AND Datum_Beginn < ?");
        QList<vb::Variant> ownParams{vb::Variant::fromLong(request.patId),
                                     vb::Variant::fromDate(earliestEnd),
                                     vb::Variant::fromDate(latestBegin)};
        if (request.terminId > 0) {
            own += QStringLiteral(" AND Kennummer <> ?");
            ownParams << vb::Variant::fromLong(request.terminId);
        }
        const core::SqlCondition overlap = core::TermineOverlapCondition(earliestEnd, latestBegin);
        db::RowReader rows(database,
                           QStringLiteral("SELECT Datum_Beginn, Datum_Ende FROM Termine WHERE ") +
                               own + QStringLiteral(" AND ") + overlap.where + QLatin1Char(';'),
                           ownParams << overlap.params);
        while (rows.next()) {
            blockers.append({rows.number(0), rows.number(1), ResourceBits()});
        }
    }
    return blockers;
}

// The blockers of the days ahead, read a block of days at a time; a day's blockers are the
// block's rows that the collision check would read for that day's window.
class BlockerBlocks {
  public:
    BlockerBlocks(db::Database& database, const FreeSlotRequest& request)
        : database_(database), request_(request), ticked_(request.ticked) {}

    // The blockers of the candidates from `from` to `to` on `day`.
    QList<Blocker> ofDay(qint64 day, vb::OleDate from, vb::OleDate to) {
        if (day >= blockEnd_ || day < blockStart_) {
            const qint64 last = day + blockDays_ - 1;
            block_ = readBlockers(database_, request_, ticked_, from,
                                  instant(last * kMinutesPerDay + request_.dayEndMinute));
            blockStart_ = day;
            blockEnd_ = last + 1;
            blockDays_ = std::min(blockDays_ * 2, kMaxBlockDays);
        }
        QList<Blocker> blockers;
        for (const Blocker& blocker : std::as_const(block_)) {
            if (blocker.begin < to - kOverlapTolerance && blocker.end > from + kOverlapTolerance) {
                blockers.append(blocker);
            }
        }
        return blockers;
    }

    int tickedCount() const { return ticked_.count(); }

  private:
    db::Database& database_;
    const FreeSlotRequest& request_;
    TickedResources ticked_;
    QList<Blocker> block_;
    qint64 blockStart_ = 0;
    qint64 blockEnd_ = 0;  // the day after the block
    int blockDays_ = 1;
};

// Whether the candidate is occupied, judged as the collision check judges it: an
// appointment blocks when it overlaps by more than the tolerance; strict, any ticked
// resource taken occupies the slot; tolerant, only all of them; the person's own other
// appointments always do.
bool occupied(const QList<Blocker>& blockers, const FreeSlotRequest& request, int tickedCount,
              vb::OleDate start, vb::OleDate end) {
    ResourceBits taken(tickedCount);
    bool any = false;
    for (const Blocker& blocker : blockers) {
        if (blocker.begin < end - kOverlapTolerance && blocker.end > start + kOverlapTolerance) {
            if (blocker.ticked.isEmpty()) {
                return true;
            }
            if (!request.anyFree) {
                return true;
            }
            taken |= blocker.ticked;
            any = true;
        }
    }
    return any && taken.count(true) >= tickedCount;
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
    BlockerBlocks blocks(database, request);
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
            blockers = blocks.ofDay(day, result.start,
                                    instant(day * kMinutesPerDay + request.dayEndMinute));
            loadedDay = day;
            loaded = true;
        }
        if (!occupied(blockers, request, blocks.tickedCount(), result.start, result.end)) {
            result.outcome = FreeSlotOutcome::Found;
            return result;
        }
        start += step;
    }
}

}  // namespace booking

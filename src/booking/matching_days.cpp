/*
 * Finds days on which appointments can still be booked, for a list of resources. FindMatchingDays
 * either takes the given candidate days or builds its own list of working days. For each day,
 * readDay collects each resource's blocking appointments in begin order, and DayHasFreeStretch
 * looks for a gap of at least slotMinutes in each list. A day counts only when every resource has
 * such a gap. FindPlaceholderDays separately lists the days that hold free appointments of one
 * type on all the given resources.
 */
#include "booking/matching_days.h"

#include <QMap>
#include <cmath>

#include "core/termine_overlap.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/variant.h"

namespace booking {

namespace {

double number(const vb::Variant& value) {
    return value.isNull() || value.isEmpty() ? 0.0 : value.toDouble();
}

// The term of a resource in a resource list, as "Resources LIKE '*D<id>;*'" matches it.
QString resourceTerm(int id) {
    // The closing ';' keeps "D1;" from matching inside "D11;".
    return QStringLiteral("D") + QString::number(id) + QLatin1Char(';');
}

QString likeTerm(int id) {
    // The '*' wildcards follow the Access LIKE syntax that the statements use.
    return QStringLiteral("Resources LIKE '*") + resourceTerm(id) + QStringLiteral("*'");
}

// The days to test: up to three days in a row that are not worked are passed over before
// a day is taken.
QList<vb::OleDate> calendarDays(const MatchingDaysRequest& request) {
    QList<vb::OleDate> days;
    const vb::OleDate start = std::floor(request.start);
    const auto worked = [&request](vb::OleDate day) {
        return request.weekdayWorked[vb::Weekday(day)];
    };
    // Each passed-over day advances the same k the outer loop counts, so skipped days count
    // against searchDays. After three unworked days in a row, the next day is taken whether it is
    // worked or not.
    for (int k = 0; k < request.searchDays; ++k) {
        for (int skip = 0; skip < 3; ++skip) {
            if (!worked(start + k)) {
                ++k;
            }
        }
        days.append(start + k);
    }
    return days;
}

// The appointments of one day's working time that block, for each resource.
QMap<int, QList<BusyStretch>> readDay(db::Database& database, const MatchingDaysRequest& request,
                                      vb::OleDate day) {
    const vb::OleDate from = day + request.dayStart;
    const vb::OleDate to = day + request.dayEnd;
    QString any;
    for (int id : request.resourceIds) {
        // The resource terms are joined with OR, so one query reads the appointments of every
        // resource. An empty list would leave "()" in the statement, which FindMatchingDays avoids
        // by returning first.
        any += (any.isEmpty() ? QString() : QStringLiteral(" OR ")) + likeTerm(id);
    }
    const core::SqlCondition overlap = core::TermineOverlapCondition(from, to);
    // A row blocks when it holds a person or has a Status_Id above 1. The ORDER BY gives
    // DayHasFreeStretch its begin order.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT Datum_Beginn, Datum_Ende, Resources FROM Termine WHERE "
                       "Datum_Ende >= ? AND Datum_Beginn <= ? AND (") +
            any + QStringLiteral(") AND (Patient_Id > 0 OR Status_Id > 1) AND ") + overlap.where +
            QStringLiteral(" ORDER BY Datum_Beginn ASC;"),
        db::RecordsetType::ForwardOnly,
        QList<vb::Variant>{vb::Variant::fromDate(from), vb::Variant::fromDate(to)}
            << overlap.params);
    QMap<int, QList<BusyStretch>> busy;
    for (; !rs.eof(); rs.moveNext()) {
        const vb::Variant resources = rs.value(QStringLiteral("Resources"));
        const QString list = resources.isNull() ? QString() : resources.toString();
        const BusyStretch stretch{number(rs.value(QStringLiteral("Datum_Beginn"))),
                                  number(rs.value(QStringLiteral("Datum_Ende")))};
        for (int id : request.resourceIds) {
            // One appointment can block several of the requested resources, so it is added to the
            // list of each resource it names.
            if (list.contains(resourceTerm(id), Qt::CaseInsensitive)) {
                busy[id].append(stretch);
            }
        }
    }
    return busy;
}

}  // namespace

bool DayHasFreeStretch(vb::OleDate day, vb::OleDate dayStart, vb::OleDate dayEnd, int slotMinutes,
                       const QList<BusyStretch>& appointments) {
    vb::OleDate cursor = day + dayStart;
    for (const BusyStretch& appointment : appointments) {
        // This relies on the appointments arriving in begin order. A gap counts once the next
        // appointment begins at least slotMinutes after the cursor, and an overlapping appointment
        // gives a negative difference.
        if (vb::DateDiff(QStringLiteral("n"), cursor, appointment.begin) >= slotMinutes) {
            return true;
        }
        // max keeps the cursor from moving back when a shorter appointment lies inside an earlier
        // one.
        cursor = std::max(cursor, appointment.end);
    }
    // Working time is extended by one slot length, so a slot may still start at dayEnd. For dayEnd
    // 17:00 and 30 minutes, workEnd is 17:30, and a cursor at 17:00 still finds a gap.
    const vb::OleDate workEnd = day + dayEnd + slotMinutes / 1440.0;
    return vb::DateDiff(QStringLiteral("n"), cursor, workEnd) >= slotMinutes;
}

QList<vb::OleDate> FindPlaceholderDays(db::Database& database, vb::OleDate start, int searchDays,
                                       qint32 typeId, const QList<int>& resourceIds) {
    const vb::OleDate first = std::floor(start);
    // typeId is written into the statement as a number. Each resource adds an AND term, so a day
    // counts only when one placeholder row names all of them.
    QString sql =
        QStringLiteral(
            "SELECT DISTINCT INT(Datum_Beginn) AS Datum FROM Termine WHERE Status_Id = ") +
        QString::number(typeId) +
        QStringLiteral(" AND Patient_Id <= 0 AND Datum_Beginn >= ? AND Datum_Beginn < ?");
    for (int id : resourceIds) {
        sql += QStringLiteral(" AND ") + likeTerm(id);
    }
    sql += QStringLiteral(" ORDER BY INT(Datum_Beginn) ASC;");
    db::Recordset rs = database.openRecordset(
        sql, db::RecordsetType::ForwardOnly,
        {vb::Variant::fromDate(first), vb::Variant::fromDate(first + searchDays)});
    QList<vb::OleDate> days;
    // INT(Datum_Beginn) is the day, so DISTINCT lists each day once, and the list stops at
    // kMaxFoundDays.
    for (; !rs.eof() && days.size() < kMaxFoundDays; rs.moveNext()) {
        days.append(number(rs.value(QStringLiteral("Datum"))));
    }
    return days;
}

QList<vb::OleDate> FindMatchingDays(db::Database& database, const MatchingDaysRequest& request) {
    const QList<vb::OleDate> candidates =
        request.candidates.isEmpty() ? calendarDays(request) : request.candidates;
    QList<vb::OleDate> found;
    if (request.resourceIds.isEmpty()) {
        return found;
    }
    for (vb::OleDate day : candidates) {
        const QMap<int, QList<BusyStretch>> busy = readDay(database, request, day);
        bool free = true;
        for (int id : request.resourceIds) {
            if (!DayHasFreeStretch(day, request.dayStart, request.dayEnd, request.slotMinutes,
                                   busy.value(id))) {
                free = false;
                break;
            }
        }
        if (free) {
            found.append(day);
        }
    }
    return found;
}

}  // namespace booking

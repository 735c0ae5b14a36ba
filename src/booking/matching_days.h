#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <array>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The matching-day search of the appointment window: the days on which free placeholders
// of a type lie, and the days on which every ticked resource has a free stretch of at
// least one grid step within the working time. Each tested day is read once, with bound
// dates, and judged for every resource in memory.
namespace booking {

// The most days a search keeps.
inline constexpr int kMaxFoundDays = 300;

// One appointment that blocks working time.
struct BusyStretch {
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
};

// Whether `day` (a whole day) has a free stretch of at least slotMinutes whole minutes
// in its working time, from dayStart to dayEnd plus one slot, given the resource's
// appointments touching that time in start order.
bool DayHasFreeStretch(vb::OleDate day, vb::OleDate dayStart, vb::OleDate dayEnd, int slotMinutes,
                       const QList<BusyStretch>& appointments);

// The days from `start` (time dropped) for `searchDays` days holding an appointment of
// type `typeId` without a person that carries every resource of `resourceIds`; in
// ascending order, at most kMaxFoundDays.
QList<vb::OleDate> FindPlaceholderDays(db::Database& database, vb::OleDate start, int searchDays,
                                       qint32 typeId, const QList<int>& resourceIds);

struct MatchingDaysRequest {
    // The days to test; when empty, the calendar days from `start` on for `searchDays`
    // days, passing over up to three days in a row that are not worked.
    QList<vb::OleDate> candidates;
    vb::OleDate start = 0;
    int searchDays = 180;
    std::array<bool, 8> weekdayWorked{};  // 1 Sunday .. 7 Saturday
    vb::OleDate dayStart = 0;             // time of the first grid row
    vb::OleDate dayEnd = 0;               // time of the last grid row
    int slotMinutes = 15;
    QList<int> resourceIds;  // the ticked resources
};

// The candidate days on which every resource is free for one slot, in the candidates'
// order. Appointments with a person or of a type above 1 block; free placeholders don't.
QList<vb::OleDate> FindMatchingDays(db::Database& database, const MatchingDaysRequest& request);

}  // namespace booking

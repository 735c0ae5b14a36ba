#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// The next free slot of the appointment window: the first slot, a grid step at a time
// from a first candidate, in which the ticked resources are free, as the collision check
// judges a slot. The appointments of the days ahead are read in blocks of days (one bound
// range query each) and the candidates of each day are judged in memory; candidates are
// counted in whole minutes.
namespace booking {

struct FreeSlotRequest {
    vb::OleDate firstStart = 0;           // the first candidate's begin (whole minutes)
    int lengthMinutes = 0;                // the slot's length; 0 counts as one step
    int stepMinutes = 15;                 // the grid step
    int dayStartMinute = 0;               // the day window: candidates of a later day begin here
    int dayEndMinute = 0;                 // and end at the latest here
    int searchDays = 180;                 // days the search may move ahead
    std::array<bool, 8> weekdayWorked{};  // 1 Sunday .. 7 Saturday
    QSet<int> ticked;                     // the ticked resources
    bool anyFree = false;                 // tolerant: one free ticked resource is enough
    qint32 terminId = -1;  // the edited appointment, which never blocks its own search
    qint32 patId = -1;     // the appointment's person
    bool patSimultaneousProhibit = false;  // the person's other appointments block too
};

enum class FreeSlotOutcome {
    Found,        // start and end hold the free slot
    NoWorkedDay,  // more than seven days in a row are not worked
    NotInRange,   // no free slot within searchDays days
    Cancelled,    // the caller stopped the search between two days
};

struct FreeSlotResult {
    FreeSlotOutcome outcome = FreeSlotOutcome::NotInRange;
    // The slot found, or else the last candidate tried (when `tried`).
    vb::OleDate start = 0;
    vb::OleDate end = 0;
    bool tried = false;
    // The begin and end dates of the last day the search moved to (when `movedDay`).
    vb::OleDate dayOfStart = 0;
    vb::OleDate dayOfEnd = 0;
    bool movedDay = false;
};

// Searches from request.firstStart. `nextDay` runs before each further day is read; when
// it returns false the search stops as Cancelled. Database errors are thrown.
FreeSlotResult FindNextFreeSlot(db::Database& database, const FreeSlotRequest& request,
                                const std::function<bool()>& nextDay);

}  // namespace booking

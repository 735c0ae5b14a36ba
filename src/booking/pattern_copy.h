#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/vb/ole_date.h"

namespace db {
class Database;
}

// Copying the appointments of a pattern week (Monday to Sunday) or of a pattern day onto
// a target week or day and a number of later ones, optionally erasing each target first.
// The whole run is one transaction: it copies every target or, on any error, none.
namespace booking {

enum class CopyMode { Week, Day };

// What the copy window asks for.
struct PatternCopyRequest {
    CopyMode mode = CopyMode::Week;
    vb::OleDate patternDate = 0;
    vb::OleDate targetDate = 0;
    // The further weeks or days after the target (below 0: none).
    int count = 0;
    // Week mode: the step between copied weeks in weeks (below 2: every week).
    int weekDistance = 0;
    bool basicOnly = false;       // copy only the pattern appointments (Basic -1)
    bool eraseTarget = true;      // erase what lies in each target first
    bool eraseBasicOnly = true;   // ... only pattern appointments
    bool keepWithPersons = true;  // ... and keep those with a person
    vb::OleDate now = 0;          // the run's time, from which its edit stamp is taken
};

// One target of the run: its first day, and the day offset of its copies.
struct CopyTarget {
    vb::OleDate start = 0;
    qint32 offset = 0;       // whole days from the pattern
    bool isPattern = false;  // the target is the pattern itself and is left alone
    bool first = false;      // the first target (the week copy starts at the target's weekday)
};

// The targets and bounds of a run, worked out before anything is written.
struct PatternCopyPlan {
    vb::OleDate patternStart = 0;  // P: the pattern's Monday, or the pattern day
    vb::OleDate patternEnd = 0;    // P2: P + 7 or P + 1
    int weekdayOffset = 0;         // r: the target date's weekday from Monday (week mode)
    bool markAsPattern = false;    // the copies get Basic -1 (more than one further week)
    QList<CopyTarget> targets;
    vb::OleDate lastDay = 0;  // the day before the first day after the run's last step
};

enum class CopyStatus {
    Done,
    Refused,  // a check failed before anything was written
    Failed,   // the database refused; nothing was written
};

// Why a run was refused.
enum class CopyRefusal {
    None,
    ReadOnly,    // the workstation is read-only
    SameDay,     // a day copy onto the pattern day
    OutOfRange,  // the last target lies past 31 December 9999
    TooMany,     // more targets than one run may copy (MaxCopyTargets)
};

// The most targets one run copies: 53 weeks or 366 days. The run holds the write lock
// from its first erase to its commit, so every other workstation waits for it; larger
// copies are made in several runs.
inline constexpr int kMaxCopyWeeks = 53;
inline constexpr int kMaxCopyDays = 366;
int MaxCopyTargets(CopyMode mode);

struct PatternCopyResult {
    CopyStatus status = CopyStatus::Done;
    CopyRefusal refusal = CopyRefusal::None;
    QString error;       // the database's message when the run failed
    int rowsCopied = 0;  // the copies made
    // Datum_Bearbeitung of every copy of the run: unique to the run (UniqueEditStamp), so
    // that deleting the run by its stamp takes nothing another write stamped.
    vb::OleDate stamp = 0;
};

// The plan of a request; refusal SameDay, OutOfRange or TooMany when it can't run.
PatternCopyPlan PlanPatternCopy(const PatternCopyRequest& request, CopyRefusal& refusal);

// Runs a plan in one BEGIN IMMEDIATE transaction: for each target that is not the
// pattern, the erase (when asked) and the copy. Refused on a read-only workstation.
PatternCopyResult RunPatternCopy(db::Database& database, const PatternCopyRequest& request,
                                 const PatternCopyPlan& plan);

}  // namespace booking

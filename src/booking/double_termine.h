#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

namespace db {
class Database;
}

// The removal of duplicate appointments: rows identical in beginning, end, type, person and
// resources (the most recently edited one stays), then person-less copies of a slot (same
// beginning, end and resources) beside a row with a person or an earlier person-less row.
// One pass over the appointments in the order of their times finds the slots with more than
// one row, both kinds of copies are picked from their rows, and the copies are deleted in short
// write transactions, so another workstation never waits long for the lock.
namespace booking {

// A row to delete and the row that stays in its place.
struct DoubleTermin {
    qint32 deleteId = 0;
    qint32 keptId = 0;
    // An exact copy (all five columns compared), else a person-less copy (beginning, end
    // and resources compared, the deleted row without a person).
    bool exact = true;
};

// The copies of both kinds, slot by slot: the person-less copies are those among the rows
// that remain once the slot's exact copies are gone.
QList<DoubleTermin> FindDoubles(db::Database& database);

// Rows deleted in one write transaction at most, and the time after which a transaction is
// committed whatever its rows: short enough that no other workstation waits long for the
// lock, long enough that the commits (each writes the journal of every page it touched)
// do not dominate a clean-up of many rows.
inline constexpr int kDoubleBatchSize = 5000;
inline constexpr qint64 kDoubleBatchMilliseconds = 300;

// Deletes the rows in transactions of at most BatchSize rows and about
// kDoubleBatchMilliseconds. A row is deleted only while it still equals its kept row in
// every column its kind compares (and, a person-less copy, still has no person): a row
// changed elsewhere since the search, or whose kept row is gone or changed, stays. Returns the rows
// deleted; a database error is raised with the rows of the committed batches deleted.
int DeleteDoubles(db::Database& database, const QList<DoubleTermin>& doubles,
                  int batchSize = kDoubleBatchSize);

struct DoubleCleanupResult {
    int deleted = 0;
    QString error;  // empty when the clean-up ran to the end
};

// Finds and deletes the copies; the rows deleted before an error stay deleted.
DoubleCleanupResult DeleteDoubleTermineRows(db::Database& database);

}  // namespace booking

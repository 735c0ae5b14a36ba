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
// Each pass finds its rows with one grouping query and deletes them in short write
// transactions, so another workstation never waits long for the lock.
namespace booking {

// A row to delete and the row that stays in its place.
struct DoubleTermin {
    qint32 deleteId = 0;
    qint32 keptId = 0;
    // Found by the first pass (all five columns compared), else by the second (beginning,
    // end and resources compared, the deleted row without a person).
    bool exact = true;
};

// The exact duplicates (first pass).
QList<DoubleTermin> FindExactDoubles(db::Database& database);
// The person-less copies of a slot (second pass, run after the first pass's deletions).
QList<DoubleTermin> FindPersonlessDoubles(db::Database& database);

// Rows deleted in one write transaction: few enough that no other workstation waits long
// for the lock, enough that the commits do not dominate a clean-up of many rows.
inline constexpr int kDoubleBatchSize = 1000;

// Deletes the rows in transactions of at most BatchSize rows. A row is deleted only while
// it still equals its kept row in every column its pass compared (and, for the second
// pass, still has no person): a row changed elsewhere since the search, or whose kept row
// is gone or changed, stays. Returns the rows deleted; a database error is raised with the
// rows of the committed batches deleted.
int DeleteDoubles(db::Database& database, const QList<DoubleTermin>& doubles,
                  int batchSize = kDoubleBatchSize);

struct DoubleCleanupResult {
    int deleted = 0;
    QString error;  // empty when both passes ran to the end
};

// Both passes; the rows deleted before an error stay deleted.
DoubleCleanupResult DeleteDoubleTermineRows(db::Database& database);

}  // namespace booking

#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <limits>

namespace db {
class Database;
}

// Taking a deleted item ("U7;") out of the appointments' resource lists, with the item's
// name appended to each changed appointment's note.
//
// On a large file the appointments that name an item lie all over the table, so one
// statement over all of them rewrites most of the file and holds the write lock for
// seconds. A deletion is therefore recorded in the file (tbl_item_removals) inside the
// transaction that deletes the item, and carried out after it in short transactions of
// bounded rows, each of which changes only appointments that still hold the item and
// records how far it got, so that other workstations write in between. A removal that
// was stopped (the program ended, the share dropped) stays recorded and is finished by
// the next run of FinishItemRemovals: after the next deletion, or at the next start.
// Meanwhile the id stays counted as named (resource_item_uses.h), so it is not given to
// a new item, and the lists name an item the definitions no longer hold, which every
// reader of the lists passes over.
namespace core {

inline constexpr const char* kItemRemovalsTable = "tbl_item_removals";

// The most appointments one transaction changes, and the time after which the next
// transaction takes fewer of them.
inline constexpr int kItemRemovalBatchRows = 2000;
inline constexpr qint64 kItemRemovalBatchMilliseconds = 300;

// One statement, inside the caller's transaction: takes `item` out of every list of the
// appointments with an id above `afterId` and up to `lastId` that holds it exactly as
// written ("u7;" and "U17;" stay) and appends `name` to their notes (kept within 255
// characters). Returns the number of appointments changed.
int TakeItemOutOfAppointments(db::Database& database, const QString& item, const QString& name,
                              qint64 afterId = std::numeric_limits<qint64>::min(),
                              qint64 lastId = std::numeric_limits<qint64>::max());

// Records, inside the caller's transaction, that `item` is to leave the appointments with
// `name` appended to their notes; nothing when no appointment names it. Makes the table
// when the file has none.
void RecordItemRemoval(db::Database& database, const QString& item, const QString& name);

struct ItemRemovalDone {
    QString name;
    int appointments = 0;  // changed by this call
};

// Carries out every recorded removal, each in transactions of at most `batchRows`
// appointments (fewer when one took longer than kItemRemovalBatchMilliseconds), and
// forgets it with its last transaction. Gives the removals it finished, in the order of
// their items. Raises on a failure: what was committed stays done, the rest recorded.
QList<ItemRemovalDone> FinishItemRemovals(db::Database& database,
                                          int batchRows = kItemRemovalBatchRows);

}  // namespace core

#include "core/item_removal.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>
#include <optional>

#include "core/database_schema.h"
#include "core/resource_item_uses.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"

namespace core {

namespace {

struct Removal {
    QString item;
    QString name;
    // The appointments up to this id are done; the lowest id before the first transaction
    // (Null in the table).
    qint64 doneTo = std::numeric_limits<qint64>::min();
};

QString table() {
    return QLatin1String(kItemRemovalsTable);
}

QList<Removal> recordedRemovals(db::Connection& connection) {
    QList<Removal> removals;
    db::Statement statement(connection,
                            QStringLiteral("SELECT ir_item, ir_name, ir_done_to FROM %1 "
                                           "ORDER BY ir_item")
                                .arg(table()));
    while (statement.step())
        removals.append({statement.column(0).text, statement.column(1).text,
                         statement.column(2).isNull() ? std::numeric_limits<qint64>::min()
                                                      : statement.column(2).integer});
    return removals;
}

// The id of the `rows`-th appointment after `afterId` that holds the item; none when fewer
// do. A read of its own, outside the write lock.
std::optional<qint64> batchEnd(db::Connection& connection, const Removal& removal, qint64 afterId,
                               int rows) {
    const db::SqlValue id = connection.scalar(
        QStringLiteral("SELECT Kennummer FROM Termine WHERE Kennummer > ?1 AND "
                       "instr(';' || Resources, ';' || ?2) > 0 ORDER BY Kennummer "
                       "LIMIT 1 OFFSET ?3"),
        {db::SqlValue::fromInteger(afterId), db::SqlValue::fromText(removal.item),
         db::SqlValue::fromInteger(rows - 1)});
    if (id.isNull())
        return std::nullopt;
    return id.integer;
}

// Carries out one removal from where it stands; the number of appointments changed.
int finish(db::Database& database, Removal removal, int batchRows) {
    db::Connection& connection = db::connectionOf(database);
    int changed = 0;
    int rows = batchRows;
    for (;;) {
        const std::optional<qint64> end = batchEnd(connection, removal, removal.doneTo, rows);
        db::Transaction transaction(database);
        QElapsedTimer time;  // from the lock taken to the commit
        time.start();
        changed += TakeItemOutOfAppointments(database, removal.item, removal.name, removal.doneTo,
                                             end.value_or(std::numeric_limits<qint64>::max()));
        if (end) {
            connection.exec(
                QStringLiteral("UPDATE %1 SET ir_done_to = max(coalesce(ir_done_to, ?2), ?2) "
                               "WHERE ir_item = ?1")
                    .arg(table()),
                {db::SqlValue::fromText(removal.item), db::SqlValue::fromInteger(*end)});
        } else {
            connection.exec(QStringLiteral("DELETE FROM %1 WHERE ir_item = ?").arg(table()),
                            {db::SqlValue::fromText(removal.item)});
        }
        transaction.commit();
        if (!end)
            return changed;
        removal.doneTo = *end;
        // Fewer rows after a long transaction, more again after short ones.
        if (time.elapsed() > kItemRemovalBatchMilliseconds)
            rows = std::max(1, rows / 2);
        else if (time.elapsed() < kItemRemovalBatchMilliseconds / 3)
            rows = std::min(batchRows, rows * 2);
    }
}

}  // namespace

int TakeItemOutOfAppointments(db::Database& database, const QString& item, const QString& name,
                              qint64 afterId, qint64 lastId) {
    // The item's name goes after the note and one blank, within 255 characters: the note
    // keeps what fits before it, and blanks at either end go.
    const int keep = std::max<int>(0, 254 - static_cast<int>(name.size()));
    return TakeItemOutOfLists(database, item, afterId, lastId, [&] {
        return db::connectionOf(database).exec(
            QStringLiteral("UPDATE Termine SET Resources = list_without(Resources, ?1), Info = "
                           "vb_trim(vb_left(coalesce(Info, ''), ?2) || ' ' || ?3) "
                           "WHERE Kennummer > ?4 AND Kennummer <= ?5 AND "
                           "instr(';' || Resources, ';' || ?1) > 0"),
            {db::SqlValue::fromText(item), db::SqlValue::fromInteger(keep),
             db::SqlValue::fromText(name), db::SqlValue::fromInteger(afterId),
             db::SqlValue::fromInteger(lastId)});
    });
}

void RecordItemRemoval(db::Database& database, const QString& item, const QString& name) {
    if (!AppointmentsNameItem(database, item))
        return;
    if (!database.tableDefs().contains(table())) {
        createSchemaTable(database, *schemaTable(table()));
        db::connectionOf(database).schemaChanged();
    }
    db::connectionOf(database).exec(
        QStringLiteral("INSERT OR REPLACE INTO %1 (ir_item, ir_name, ir_done_to) "
                       "VALUES (?, ?, Null)")
            .arg(table()),
        {db::SqlValue::fromText(item), db::SqlValue::fromText(name)});
}

QList<ItemRemovalDone> FinishItemRemovals(db::Database& database, int batchRows) {
    QList<ItemRemovalDone> done;
    if (!database.tableDefs().contains(table()))
        return done;
    for (const Removal& removal : recordedRemovals(db::connectionOf(database)))
        done.append({removal.name, finish(database, removal, batchRows)});
    return done;
}

}  // namespace core

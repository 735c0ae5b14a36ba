#include "core/resource_item_uses.h"

#include <QStringList>
#include <iterator>

#include "core/database_schema.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"

namespace core {

namespace {

// The triggers, by their names in the file.
constexpr const char* kInsertTrigger = "resource_item_uses_insert";
constexpr const char* kDeleteTrigger = "resource_item_uses_delete";
constexpr const char* kUpdateTrigger = "resource_item_uses_update";
constexpr const char* kItemUseTriggers[] = {kInsertTrigger, kDeleteTrigger, kUpdateTrigger};

// A list with a control character counts as this one item instead of its own, and while
// any appointment has such a list the counts do not answer (see AppointmentsNameItem).
// JSON strings can't hold control characters, and the triggers must stay plain enough
// for SQLite's parser.
const QString kUnfitItem = QStringLiteral("\x01;");

// The resource list of `row` ("NEW.Resources") as a JSON array of its pieces, each item
// with its ";" ("D3;", "U7;", then the text after the last ";"), so that json_each splits
// it in plain SQL, which every writer of the file can run. Quotes and backslashes would
// break the array; they become blanks, which no item holds, so a piece with one of them
// is never an item either way.
QString piecesJson(const QString& row) {
    QString controls;
    for (int code = 1; code < 0x20; ++code)
        controls += QString::number(code) + (code + 1 < 0x20 ? QStringLiteral(",") : QString());
    return QStringLiteral(
               "CASE WHEN %1 GLOB '*[' || char(%2) || ']*' THEN '[\"\\u0001;\"]' "
               "ELSE '[\"' || replace(replace(replace(%1, '\"', ' '), '\\', ' '), "
               "';', ';\",\"') || '\"]' END")
        .arg(row, controls);
}

// Adds `sign` to the count of each item of the list of `row`, once for every time the list
// names it; an item without a row gets one. One statement, so that the list is split once.
QString countStatement(const QString& row, int sign) {
    return QStringLiteral(
               "INSERT INTO %1 (riu_item, riu_uses) SELECT value, %2 FROM "
               "json_each(%3) WHERE substr(value, -1) = ';' ON CONFLICT (riu_item) "
               "DO UPDATE SET riu_uses = riu_uses + excluded.riu_uses; ")
        .arg(QLatin1String(kResourceItemUsesTable))
        .arg(sign)
        .arg(piecesJson(row));
}

QString itemUseTriggerSql(const char* name) {
    const QString trigger = QLatin1String(name);
    const QString newRow = QStringLiteral("NEW.Resources");
    const QString oldRow = QStringLiteral("OLD.Resources");
    QString head;
    QString body;
    if (trigger == QLatin1String(kInsertTrigger)) {
        head = QStringLiteral("AFTER INSERT ON Termine WHEN instr(NEW.Resources, ';') > 0");
        body = countStatement(newRow, 1);
    } else if (trigger == QLatin1String(kDeleteTrigger)) {
        head = QStringLiteral("AFTER DELETE ON Termine WHEN instr(OLD.Resources, ';') > 0");
        body = countStatement(oldRow, -1);
    } else {
        head = QStringLiteral(
            "AFTER UPDATE OF Resources ON Termine WHEN NEW.Resources IS NOT OLD.Resources");
        body = countStatement(oldRow, -1) + countStatement(newRow, 1);
    }
    return QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 %2 BEGIN %3END")
        .arg(trigger, head, body);
}

QString itemUseTriggerNames() {
    QStringList names;
    for (const char* name : kItemUseTriggers)
        names << QStringLiteral("'%1'").arg(QLatin1String(name));
    return names.join(QStringLiteral(", "));
}

// True when the table and all its triggers are in the file: only then do the counts
// follow the appointments (a schema change can take the triggers: a table rebuilt by
// another program, a trigger dropped by hand).
bool countsKept(db::Connection& connection) {
    db::Statement statement(
        connection,
        QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                       "name = '%1'), (SELECT count(*) FROM sqlite_master WHERE type = "
                       "'trigger' AND tbl_name = 'Termine' AND name IN (%2))")
            .arg(QLatin1String(kResourceItemUsesTable), itemUseTriggerNames()));
    return statement.step() && statement.column(0).integer == 1 &&
           statement.column(1).integer == std::ssize(kItemUseTriggers);
}

void recount(db::Connection& connection) {
    const QString table = QLatin1String(kResourceItemUsesTable);
    connection.exec(QStringLiteral("DELETE FROM %1").arg(table));
    connection.exec(QStringLiteral("INSERT INTO %1 (riu_item, riu_uses) SELECT value, count(*) "
                                   "FROM Termine, json_each(%2) WHERE instr(Resources, ';') > 0 "
                                   "AND substr(value, -1) = ';' GROUP BY value COLLATE JETNOCASE")
                        .arg(table, piecesJson(QStringLiteral("Termine.Resources"))));
}

}  // namespace

bool EnsureResourceItemUses(db::Database& database) {
    db::Connection& connection = db::connectionOf(database);
    if (countsKept(connection))
        return false;
    const QString table = QLatin1String(kResourceItemUsesTable);
    db::Transaction transaction(database);
    if (!database.tableDefs().contains(table))
        createSchemaTable(database, *schemaTable(table));
    for (const char* trigger : kItemUseTriggers)
        connection.exec(itemUseTriggerSql(trigger));
    connection.schemaChanged();
    recount(connection);
    transaction.commit();
    return true;
}

void RecountResourceItemUses(db::Database& database) {
    db::Connection& connection = db::connectionOf(database);
    if (!countsKept(connection))
        return;
    db::Transaction transaction(database);
    recount(connection);
    transaction.commit();
}

int TakeItemOutOfLists(db::Database& database, const QString& item, qint64 afterId, qint64 lastId,
                       const std::function<int()>& takeOut) {
    db::Connection& connection = db::connectionOf(database);
    if (!countsKept(connection))
        return takeOut();
    const QList<db::SqlValue> itemValue{db::SqlValue::fromText(item)};
    // The pieces equal to the item as written (json_each's value compares exactly).
    const qint64 removed =
        connection
            .scalar(QStringLiteral("SELECT count(*) FROM Termine, json_each(%1) WHERE "
                                   "Kennummer > ?2 AND Kennummer <= ?3 AND "
                                   "instr(';' || Resources, ';' || ?1) > 0 AND value = ?1")
                        .arg(piecesJson(QStringLiteral("Termine.Resources"))),
                    {itemValue.first(), db::SqlValue::fromInteger(afterId),
                     db::SqlValue::fromInteger(lastId)})
            .integer;
    // Dropped and made again inside the transaction: no other writer sees the file without
    // it.
    connection.exec(QStringLiteral("DROP TRIGGER %1").arg(QLatin1String(kUpdateTrigger)));
    const int changed = takeOut();
    connection.exec(QStringLiteral("UPDATE %1 SET riu_uses = riu_uses - ?2 WHERE riu_item = ?1")
                        .arg(QLatin1String(kResourceItemUsesTable)),
                    {itemValue.first(), db::SqlValue::fromInteger(removed)});
    connection.exec(itemUseTriggerSql(kUpdateTrigger));
    connection.schemaChanged();
    return changed;
}

bool AppointmentsNameItem(db::Database& database, const QString& item) {
    db::Connection& connection = db::connectionOf(database);
    if (countsKept(connection)) {
        const QString table = QLatin1String(kResourceItemUsesTable);
        db::Statement statement(
            connection, QStringLiteral("SELECT (SELECT riu_uses FROM %1 WHERE riu_item = ?), "
                                       "(SELECT riu_uses FROM %1 WHERE riu_item = ?)")
                            .arg(table));
        statement.bindAll({db::SqlValue::fromText(item), db::SqlValue::fromText(kUnfitItem)});
        if (statement.step() && statement.column(1).integer <= 0)
            return statement.column(0).integer > 0;
    }
    return !database
                .openRecordset(QStringLiteral("SELECT TOP 1 Kennummer FROM Termine "
                                              "WHERE InStr(';' & Resources, ?) > 0;"),
                               db::RecordsetType::ForwardOnly,
                               {vb::Variant(QLatin1Char(';') + item)})
                .eof();
}

}  // namespace core

/*
 * Keeps the side tables vesk_columns and vesk_indexes, a one-row change counter and its triggers,
 * and the per-table triggers that refuse over-long text. ensure creates whatever of these is
 * missing; the setters call it first, while the readers and renames do nothing when the indexes
 * table is absent. Table, column and index names are stored case-folded, so lookups ignore case.
 * sync rebuilds the length triggers from each table's declared text columns, recreating only those
 * whose stored SQL differs, then deletes side rows whose column, index or integer key is gone.
 */
#include "platform/db/schema_store.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/table_model.h"

namespace db::schema_store {

namespace {

// A length trigger is named after its table followed by one of these endings; lengthTriggers finds
// them by that ending alone.
const QString kInsertTriggerSuffix = QStringLiteral(".jet_text_length_insert");
const QString kUpdateTriggerSuffix = QStringLiteral(".jet_text_length_update");

// Names are kept case-folded, so that they match without regard to case.
QString key(const QString& name) {
    // Stored keys and every lookup both pass through this, so "Name" and "NAME" meet on one key.
    return name.toCaseFolded();
}

// The change counter's triggers, on both side tables, for every kind of change.
QStringList counterTriggers() {
    // Six names of the form "vesk_indexes.counts_delete"; ensure splits each back into the table
    // (before the first '.') and the event (after the last '_', upper-cased to DELETE).
    QStringList triggers;
    for (const char* table : {kColumnsTable, kIndexesTable}) {
        for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
            triggers << QStringLiteral("%1.counts_%2")
                            .arg(QLatin1String(table), QString::fromLatin1(event).toLower());
        }
    }
    return triggers;
}

bool sideTablesExist(Connection& connection) {
    // Only the indexes table is looked for: its presence stands for the side tables as a whole.
    return !connection
                .scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = ?"),
                        {SqlValue::fromText(QLatin1String(kIndexesTable))})
                .isNull();
}

struct TextColumn {
    QString name;
    int size;
};

// Hidden columns are left out; a column is kept only when its declaration maps to dbText, with the
// size that declaration gives.
std::vector<TextColumn> textColumns(Connection& connection, const QString& table) {
    std::vector<TextColumn> columns;
    Statement statement(connection,
                        QStringLiteral("SELECT name, type FROM pragma_table_xinfo(?) WHERE "
                                       "hidden = 0 ORDER BY cid"));
    statement.bind(1, SqlValue::fromText(table));
    while (statement.step()) {
        const ColumnType type = columnTypeOfDeclaration(statement.column(1).text);
        if (type.type == dbText)
            columns.push_back({statement.column(0).text, type.size});
    }
    return columns;
}

// One test per text column, joined by OR; a column of size 50 is refused when the new value's
// length exceeds 50, and RAISE(ABORT) stops the whole statement with the message 'jet:3163'.
QString insertTriggerSql(const QString& table, const std::vector<TextColumn>& columns) {
    QStringList tests;
    for (const TextColumn& c : columns)
        tests << QStringLiteral("length(NEW.%1) > %2").arg(quoteName(c.name)).arg(c.size);
    return QStringLiteral(
               "CREATE TRIGGER %1 BEFORE INSERT ON %2 WHEN %3 BEGIN SELECT "
               "RAISE(ABORT, 'jet:3163'); END")
        .arg(quoteName(table + kInsertTriggerSuffix), quoteName(table),
             tests.join(QLatin1String(" OR ")));
}

QString updateTriggerSql(const QString& table, const std::vector<TextColumn>& columns) {
    QStringList names;
    QStringList tests;
    for (const TextColumn& c : columns) {
        const QString n = quoteName(c.name);
        names << n;
        // Only a changed value is measured, so that an old over-long value does not block
        // the update of other columns of its row.
        tests << QStringLiteral("(length(NEW.%1) > %2 AND NEW.%1 IS NOT OLD.%1 COLLATE BINARY)")
                     .arg(n)
                     .arg(c.size);
    }
    // UPDATE OF names every text column, so the trigger fires only for updates that set at least
    // one of them.
    return QStringLiteral(
               "CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 WHEN %4 BEGIN SELECT "
               "RAISE(ABORT, 'jet:3163'); END")
        .arg(quoteName(table + kUpdateTriggerSuffix), names.join(QLatin1String(", ")),
             quoteName(table), tests.join(QLatin1String(" OR ")));
}

struct ExistingTrigger {
    QString name;
    QString table;
    QString sql;
};

std::vector<ExistingTrigger> lengthTriggers(Connection& connection) {
    std::vector<ExistingTrigger> triggers;
    Statement statement(connection,
                        QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE "
                                       "type = 'trigger' AND (name LIKE ? OR name LIKE ?)"));
    statement.bind(1, SqlValue::fromText(QLatin1Char('%') + kInsertTriggerSuffix));
    statement.bind(2, SqlValue::fromText(QLatin1Char('%') + kUpdateTriggerSuffix));
    while (statement.step())
        triggers.push_back(
            {statement.column(0).text, statement.column(1).text, statement.column(2).text});
    return triggers;
}

}  // namespace

// The early return is only for the common case of everything present; when any of the nine names
// is missing, each statement below runs with IF NOT EXISTS, so what exists is kept as it is.
void ensure(Connection& connection) {
    // The side tables, the counter and its triggers; files made before the counter get it
    // with the first change of their side data.
    const QStringList triggers = counterTriggers();
    QStringList names = triggers;
    names << QLatin1String(kColumnsTable) << QLatin1String(kIndexesTable)
          << QLatin1String(kChangesTable);
    QList<SqlValue> values;
    for (const QString& name : std::as_const(names))
        values << SqlValue::fromText(name);
    // Nine placeholders: the six counter triggers and the three tables.
    const qint64 present =
        connection
            .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN (%1)")
                        .arg(QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                    values)
            .integer;
    if (present == names.size())
        return;
    connection.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS vesk_columns (table_key TEXT NOT NULL, column_key TEXT NOT "
        "NULL, allow_zero_length INTEGER NOT NULL DEFAULT 0, default_text TEXT, PRIMARY KEY "
        "(table_key, column_key))"));
    connection.exec(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS vesk_indexes (index_key TEXT NOT NULL PRIMARY KEY, "
        "index_name TEXT NOT NULL, table_key TEXT NOT NULL, is_primary INTEGER NOT NULL DEFAULT "
        "0, rowid_key INTEGER NOT NULL DEFAULT 0)"));
    connection.exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS vesk_side_changes (n INTEGER NOT "
                       "NULL)"));
    // Adds the counter row only to an empty table, so repeated runs keep a single row and its
    // count.
    connection.exec(
        QStringLiteral("INSERT INTO vesk_side_changes (n) SELECT 0 WHERE NOT EXISTS "
                       "(SELECT 1 FROM vesk_side_changes)"));
    for (const QString& trigger : triggers) {
        const QString table = trigger.section(QLatin1Char('.'), 0, 0);
        const QString event = trigger.section(QLatin1Char('_'), -1).toUpper();
        connection.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON %3 BEGIN "
                                       "UPDATE vesk_side_changes SET n = n + 1; END")
                            .arg(quoteName(trigger), event, table));
    }
    // Reached only when something was created.
    connection.schemaChanged();
}

void setAllowZeroLength(Connection& connection, const QString& table, const QString& column,
                        bool allow) {
    ensure(connection);
    // The upsert sets allow_zero_length alone, so an existing row keeps its default_text; a new
    // row starts with a NULL default.
    connection.exec(QStringLiteral("INSERT INTO vesk_columns (table_key, column_key, "
                                   "allow_zero_length) VALUES (?, ?, ?) ON CONFLICT (table_key, "
                                   "column_key) DO UPDATE SET allow_zero_length = "
                                   "excluded.allow_zero_length"),
                    {SqlValue::fromText(key(table)), SqlValue::fromText(key(column)),
                     SqlValue::fromInteger(allow ? 1 : 0)});
    // Definitions this connection keeps are stale now, also inside a transaction.
    connection.schemaChanged();
}

void setDefaultText(Connection& connection, const QString& table, const QString& column,
                    const QString& defaultValue) {
    ensure(connection);
    connection.exec(
        QStringLiteral("INSERT INTO vesk_columns (table_key, column_key, default_text) VALUES "
                       "(?, ?, ?) ON CONFLICT (table_key, column_key) DO UPDATE SET "
                       "default_text = excluded.default_text"),
        {SqlValue::fromText(key(table)), SqlValue::fromText(key(column)),
         defaultValue.isEmpty() ? SqlValue::null() : SqlValue::fromText(defaultValue)});
    connection.schemaChanged();
}

void renameColumn(Connection& connection, const QString& table, const QString& from,
                  const QString& to) {
    // Nothing moves when there are no side tables, or when the two names differ only in case and
    // so fold to one key.
    if (!sideTablesExist(connection) || key(from) == key(to))
        return;
    // A row already under the new key is deleted first; otherwise renaming the old row onto it
    // would break the primary key (table_key, column_key). The renamed column's data wins.
    connection.exec(QStringLiteral("DELETE FROM vesk_columns WHERE table_key = ? AND "
                                   "column_key = ?"),
                    {SqlValue::fromText(key(table)), SqlValue::fromText(key(to))});
    connection.exec(QStringLiteral("UPDATE vesk_columns SET column_key = ? WHERE table_key = ? "
                                   "AND column_key = ?"),
                    {SqlValue::fromText(key(to)), SqlValue::fromText(key(table)),
                     SqlValue::fromText(key(from))});
}

void renameTable(Connection& connection, const QString& from, const QString& to) {
    if (!sideTablesExist(connection))
        return;
    // Only table_key moves; the index rows keep their own index_key and index_name.
    connection.exec(QStringLiteral("UPDATE vesk_columns SET table_key = ? WHERE table_key = ?"),
                    {SqlValue::fromText(key(to)), SqlValue::fromText(key(from))});
    connection.exec(QStringLiteral("UPDATE vesk_indexes SET table_key = ? WHERE table_key = ?"),
                    {SqlValue::fromText(key(to)), SqlValue::fromText(key(from))});
}

ColumnExtras TableExtras::column(const QString& name) const {
    return columns.value(key(name));
}

IndexExtras TableExtras::index(const QString& sqliteName) const {
    return indexes.value(key(sqliteName));
}

TableExtras tableExtras(Connection& connection, const QString& table) {
    TableExtras extras;
    // Without side tables every column and index reads as unknown.
    if (!sideTablesExist(connection))
        return extras;
    {
        Statement statement(connection,
                            QStringLiteral("SELECT column_key, allow_zero_length, default_text "
                                           "FROM vesk_columns WHERE table_key = ?"));
        statement.bind(1, SqlValue::fromText(key(table)));
        // Each row read is marked known; columns without a row give a default ColumnExtras from
        // column().
        while (statement.step())
            extras.columns.insert(statement.column(0).text, {true, statement.column(1).integer != 0,
                                                             statement.column(2).text});
    }
    // Reads the indexes of every table, not only this one's; rowidKey takes this table's rowid key
    // row, the last one read should there be several.
    Statement statement(connection, QStringLiteral("SELECT index_key, table_key, is_primary, "
                                                   "rowid_key, index_name FROM vesk_indexes"));
    const QString tableKey = key(table);
    while (statement.step()) {
        const IndexExtras index{true, statement.column(2).integer != 0,
                                statement.column(3).integer != 0, statement.column(4).text};
        extras.indexes.insert(statement.column(0).text, index);
        if (index.rowidKey && statement.column(1).text == tableKey)
            extras.rowidKey = index;
    }
    return extras;
}

IndexExtras rowidKeyIndex(Connection& connection, const QString& table) {
    IndexExtras extras;
    if (!sideTablesExist(connection))
        return extras;
    Statement statement(connection,
                        QStringLiteral("SELECT is_primary, index_name FROM vesk_indexes WHERE "
                                       "table_key = ? AND rowid_key <> 0"));
    statement.bind(1, SqlValue::fromText(key(table)));
    // Only the first matching row is used.
    if (statement.step()) {
        extras.known = true;
        extras.primary = statement.column(0).integer != 0;
        extras.rowidKey = true;
        extras.name = statement.column(1).text;
    }
    return extras;
}

void setIndexExtras(Connection& connection, const QString& sqliteName, const QString& table,
                    bool primary, bool rowidKey) {
    ensure(connection);
    // INSERT OR REPLACE on index_key replaces the whole row, so both flags and the shown name take
    // the given values.
    connection.exec(QStringLiteral("INSERT OR REPLACE INTO vesk_indexes (index_key, index_name, "
                                   "table_key, is_primary, rowid_key) VALUES (?, ?, ?, ?, ?)"),
                    {SqlValue::fromText(key(sqliteName)), SqlValue::fromText(sqliteName),
                     SqlValue::fromText(key(table)), SqlValue::fromInteger(primary ? 1 : 0),
                     SqlValue::fromInteger(rowidKey ? 1 : 0)});
}

void removeIndexExtras(Connection& connection, const QString& sqliteName) {
    if (!sideTablesExist(connection))
        return;
    connection.exec(QStringLiteral("DELETE FROM vesk_indexes WHERE index_key = ?"),
                    {SqlValue::fromText(key(sqliteName))});
}

void dropLengthTriggers(Connection& connection, const QString& table) {
    bool dropped = false;
    for (const ExistingTrigger& trigger : lengthTriggers(connection)) {
        if (sameName(trigger.table, table)) {
            connection.exec(
                QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteName(trigger.name)));
            dropped = true;
        }
    }
    // The connection is told only when at least one trigger was dropped.
    if (dropped)
        connection.schemaChanged();
}

void sync(Connection& connection) {
    const QStringList tables = userTableNames(connection);

    QHash<QString, QString> wanted;  // trigger name -> its SQL
    for (const QString& table : tables) {
        const std::vector<TextColumn> columns = textColumns(connection, table);
        if (columns.empty())
            continue;
        wanted.insert(table + kInsertTriggerSuffix, insertTriggerSql(table, columns));
        wanted.insert(table + kUpdateTriggerSuffix, updateTriggerSql(table, columns));
    }
    bool changed = false;
    // A trigger is kept only when its name is still wanted and its stored SQL matches the wanted
    // text exactly; any other, including one of a table that lost its text columns or no longer
    // exists, is dropped. Erasing kept ones leaves wanted holding just those to create.
    for (const ExistingTrigger& trigger : lengthTriggers(connection)) {
        auto it = wanted.find(trigger.name);
        if (it != wanted.end() && it.value() == trigger.sql) {
            wanted.erase(it);
            continue;
        }
        connection.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(quoteName(trigger.name)));
        changed = true;
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        connection.exec(it.value());
        changed = true;
    }

    // Pruning of side data runs only where the side tables exist.
    if (sideTablesExist(connection)) {
        QHash<QString, QSet<QString>> columnsOfTable;
        QSet<QString> integerKeyTables;
        for (const QString& table : tables) {
            // operator[] adds the table's key even when it has no columns, so its column rows are
            // judged against an empty set.
            QSet<QString>& names = columnsOfTable[key(table)];
            Statement statement(connection,
                                QStringLiteral("SELECT name, type, pk FROM "
                                               "pragma_table_xinfo(?) WHERE hidden = 0"));
            statement.bind(1, SqlValue::fromText(table));
            int keyColumns = 0;
            bool integerKey = false;
            while (statement.step()) {
                names.insert(key(statement.column(0).text));
                // pk > 0 marks a key column; a table counts as integer keyed only when exactly one
                // key column exists and its declared type is INTEGER (any case), so a type such as
                // INT does not count.
                if (statement.column(2).integer > 0) {
                    ++keyColumns;
                    integerKey = statement.column(1).text.compare(QLatin1String("INTEGER"),
                                                                  Qt::CaseInsensitive) == 0;
                }
            }
            if (keyColumns == 1 && integerKey)
                integerKeyTables.insert(key(table));
        }
        // Stale rows are gathered first and deleted once the statement reading vesk_columns has
        // gone out of scope, so no delete runs while it still steps over the same table.
        QList<QList<SqlValue>> staleColumns;
        {
            Statement statement(connection,
                                QStringLiteral("SELECT table_key, column_key FROM vesk_columns"));
            while (statement.step()) {
                const QString t = statement.column(0).text;
                const QString c = statement.column(1).text;
                auto it = columnsOfTable.constFind(t);
                if (it == columnsOfTable.cend() || !it->contains(c))
                    staleColumns.append({SqlValue::fromText(t), SqlValue::fromText(c)});
            }
        }
        for (const QList<SqlValue>& row : std::as_const(staleColumns))
            connection.exec(QStringLiteral("DELETE FROM vesk_columns WHERE table_key = ? AND "
                                           "column_key = ?"),
                            row);

        QSet<QString> indexes;
        {
            Statement statement(connection,
                                QStringLiteral("SELECT name FROM sqlite_master WHERE type = "
                                               "'index'"));
            while (statement.step())
                indexes.insert(key(statement.column(0).text));
        }
        QStringList staleIndexes;
        {
            Statement statement(connection,
                                QStringLiteral("SELECT index_key, table_key, rowid_key FROM "
                                               "vesk_indexes"));
            while (statement.step()) {
                const QString index = statement.column(0).text;
                const QString table = statement.column(1).text;
                const bool rowidKey = statement.column(2).integer != 0;
                // A rowid key entry has no SQLite index of its own: it stays while its table still
                // has a single INTEGER key. Any other entry stays while an index of its name
                // exists.
                const bool alive =
                    rowidKey ? integerKeyTables.contains(table) : indexes.contains(index);
                if (!alive)
                    staleIndexes << index;
            }
        }
        for (const QString& index : std::as_const(staleIndexes))
            connection.exec(QStringLiteral("DELETE FROM vesk_indexes WHERE index_key = ?"),
                            {SqlValue::fromText(index)});
    }
    // Only trigger changes are signalled; deleting side rows alone does not call schemaChanged.
    if (changed)
        connection.schemaChanged();
}

}  // namespace db::schema_store

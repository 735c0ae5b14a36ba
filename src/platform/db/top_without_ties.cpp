/*
 * Replaces a translated SELECT TOP's SQL with its LIMIT form when each of its key columns is, by
 * the connection's cached table model, its table's integer key.
 */
#include "platform/db/top_without_ties.h"

#include "platform/db/sql/jet_translator.h"
#include "platform/db/table_model.h"

namespace db {

namespace {

// False for a missing table or column, so an unknown name keeps the general form.
bool isIntegerKey(Connection& connection, const QString& table, const QString& column) {
    const std::optional<QString> stored = findTableName(connection, table);
    if (!stored)
        return false;
    const ColumnModel* c = cachedTableModel(connection, *stored)->column(column);
    return c && c->integerKey;
}

}  // namespace

void useLimitWithoutTies(Connection& connection, TranslatedSql& translated) {
    if (!translated.topWithoutTies)
        return;
    // A single key column that is not an integer key can tie, so the translated SQL is left
    // unchanged.
    for (const auto& [table, column] : translated.topWithoutTies->keyColumns)
        if (!isIntegerKey(connection, table, column))
            return;
    translated.sql = translated.topWithoutTies->sql;
}

}  // namespace db

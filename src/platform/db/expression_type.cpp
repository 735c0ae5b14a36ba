/*
 * Gives a result column that SQLite reports without a declared type the type the translator
 * recorded for it: Date when flagged, otherwise the declared type of the table column it reads,
 * looked up through SQLite's column metadata.
 */
#include "platform/db/expression_type.h"

#include <sqlite3.h>

#include "platform/db/connection.h"

namespace db {

ColumnType expressionColumnType(Connection& connection, const TranslatedSql& sql, int column) {
    // An index past the recorded result types yields the unknown type.
    if (column < 0 || column >= int(sql.resultTypes.size()))
        return {};
    const ResultColumnType& result = sql.resultTypes[size_t(column)];
    if (result.date)
        return {dbDate, 0};
    if (result.table.isEmpty())
        return {};
    const char* declared = nullptr;
    if (sqlite3_table_column_metadata(connection.handle(), nullptr,
                                      result.table.toUtf8().constData(),
                                      result.column.toUtf8().constData(), &declared, nullptr,
                                      nullptr, nullptr, nullptr) != SQLITE_OK) {
        return {};
    }
    const ColumnType type = columnTypeOfDeclaration(QString::fromUtf8(declared ? declared : ""));
    // With currencyOnly set, only a Currency column keeps its type; any other gives unknown.
    if (result.currencyOnly && type.type != dbCurrency)
        return {};
    return type;
}

}  // namespace db

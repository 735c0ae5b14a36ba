#pragma once

#include "platform/db/base/field_type.h"
#include "platform/db/sql/jet_translator.h"

namespace db {

class Connection;

// The type of a result column that SQLite reports without a declared type (an expression),
// as far as the translated statement tells it: Date for an expression that yields a date,
// the column's type for Min, Max, First and Last of a column, Currency for the Sum of a
// Currency column; dbUnknownType otherwise.
ColumnType expressionColumnType(Connection& connection, const TranslatedSql& sql, int column);

}  // namespace db

#pragma once

#include <QString>
#include <functional>

namespace db {
class Database;
class Recordset;
}  // namespace db

// Every table of a database with its columns, indexes and rows, as text, so that a test can
// see that a run changed nothing in the file (or exactly what it changed). `leaveOut`, when
// given, names the values not to take: a column of a row of a table.
using LeftOutValue =
    std::function<bool(const QString& table, const db::Recordset& row, const QString& column)>;
QString DatabaseContents(db::Database& database, const LeftOutValue& leaveOut = {});

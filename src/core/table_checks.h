#pragma once

#include <QString>

namespace db {
class Database;
}

namespace core {

// The lookups of the schema and the start's check of the required tables, on an open
// connection; a closed connection counts as a database that can't be used. Only a name
// that a list read without an error lacks is missing: an error while reading the list (a
// network folder that drops) is raised to the caller, never taken for a missing table.

// True when the database has a table of that name, compared without regard to case. A
// database that can't be used gives False without a message.
bool TableExists(const db::Database& database, const QString& tableName);

// True when the table has a column of that name, compared without regard to case letter
// by letter ("straße" and "Strasse" are two names). A missing table (error 3265) or a
// database that can't be used gives False without a message.
bool FieldExists(const db::Database& database, const QString& tableName, const QString& columnName);

// True when every table that the start requires exists, or when the database can't be
// used. Otherwise shows one error box that lists the missing tables in the order of the
// check, one per line, and gives False. It repairs nothing.
bool CheckRequiredTables(const db::Database& database);

// The same on the program's connection gDB, after gDB_Open_Temp: when that reports the
// database unusable, TableExists and FieldExists give False and CheckRequiredTables True,
// without a message of their own.
bool TableExists(const QString& tableName);
bool FieldExists(const QString& tableName, const QString& columnName);
bool CheckRequiredTables();

}  // namespace core

#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/db/base/field_type.h"

namespace db {
class Database;
}

namespace core {

// One column of a table of the current schema.
struct SchemaColumn {
    QString name;
    int type = db::dbLong;         // db::FieldType
    int size = 0;                  // characters for Text, 0 for every other type
    bool autoNumber = false;       // Long numbered by the database, never reused
    bool allowZeroLength = false;  // Text: an empty string may be stored
    QString defaultValue;          // the column default as a literal; empty: none
};

// One index of a table of the current schema.
struct SchemaIndex {
    QString name;
    QStringList columns;
    bool unique = false;
    bool primary = false;
};

// One table of the current schema, with what it holds.
struct SchemaTable {
    QString name;
    QString holds;  // a short description of the rows
    // Tested by the start's check of the required tables; the check lists missing tables
    // in the order in which they stand in databaseSchema().
    bool requiredAtStart = false;
    std::vector<SchemaColumn> columns;
    std::vector<SchemaIndex> indexes;

    const SchemaColumn* column(const QString& columnName) const;  // without regard to case
};

// Every table of the current schema: the required tables first, in the order of the
// start's check, then the others.
const std::vector<SchemaTable>& databaseSchema();

// The table of that name (without regard to case), nullptr when the schema has none.
const SchemaTable* schemaTable(const QString& tableName);

// The names of the tables that the start requires, in the order of its check.
QStringList requiredTableNames();

// The statements of the engine's SQL that create a table with its columns and defaults
// (CREATE TABLE) and its indexes other than the primary key (CREATE INDEX). The primary
// key of an AutoNumber column comes with the column; createSchemaTable makes the other
// primary keys and sets AllowZeroLength, which the SQL can't state.
QStringList createTableStatements(const SchemaTable& table);

// A table, column or index name in square brackets, as the SQL of the schema writes names.
QString bracketed(const QString& name);

// The SQL type of a column as it stands in CREATE TABLE and ALTER TABLE ... ADD COLUMN:
// "COUNTER", "LONG", "TEXT(64)", "MEMO" ...
QString columnTypeSql(const SchemaColumn& column);

// Creates every table of the schema with its indexes in an empty database, and the
// indexes that keep the overlap queries of Termine on an index range.
void createDatabaseSchema(db::Database& database);

// Adds to a database made by an earlier version the indexes of the schema that its
// tables lack (the indexes that keep queries on an index range, and the filtered index of
// the long appointments), leaving out indexes whose columns the table does not have and
// primary keys, which the key check looks after. Gives "table.index" for each index made.
QStringList CreateMissingIndexes(db::Database& database);

// Creates one table of the schema with its indexes, primary key and column properties.
void createSchemaTable(db::Database& database, const SchemaTable& table);

}  // namespace core

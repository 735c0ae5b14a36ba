#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace db {

class Connection;

// One column of a table as the engine's field definition describes it.
struct ColumnModel {
    QString name;
    int type = 0;  // FieldType
    int size = 0;  // characters of a Text column
    bool required = false;
    bool allowZeroLength = false;
    QString defaultValue;  // the engine's default expression text ("0", "\"\"", "Now()")
    QString sqlDefault;    // the SQLite default clause as stored; empty for none
    bool autoIncrement = false;
    bool integerKey = false;  // the column is the table's rowid (INTEGER PRIMARY KEY)
};

// One index of a table.
struct IndexModel {
    QString name;        // the engine's name, unique within the table
    QString sqliteName;  // the SQLite index; empty for the rowid key
    bool primary = false;
    bool unique = false;
    QStringList fields;
    QList<bool> descending;
    bool rowidKey = false;    // stands for the INTEGER PRIMARY KEY; no SQLite index behind it
    bool constraint = false;  // made by a PRIMARY KEY or UNIQUE clause of the table
};

struct TableModel {
    QString name;
    std::vector<ColumnModel> columns;
    std::vector<IndexModel> indexes;

    const ColumnModel* column(const QString& name) const;  // without regard to case
    const IndexModel* index(const QString& name) const;
};

// The tables of the program, sorted by name without regard to case; SQLite's own tables
// and the side tables of this layer are left out.
QStringList userTableNames(Connection& connection);
// The stored name of a table, matched without regard to case; nothing when it is missing.
// Known names are taken from memory while the file is unchanged; a name not known is
// looked up in the file.
std::optional<QString> findTableName(Connection& connection, const QString& name);
// True for the names of SQLite's own tables and of this layer's side tables.
bool isHiddenTableName(const QString& name);

// Reads a table's columns and indexes (3078 when it is missing).
TableModel loadTableModel(Connection& connection, const QString& table);
// The same, kept by the connection until the database's schema or the side data of its
// definitions changes (by any workstation).
std::shared_ptr<const TableModel> cachedTableModel(Connection& connection, const QString& table);

// The column definition of CREATE TABLE / ADD COLUMN.
QString columnDefinitionSql(const ColumnModel& column);
// True when ADD COLUMN can add the column (no key, a constant default, Required only with
// a default).
bool canAddColumnInPlace(const ColumnModel& column);
// The SQL default clause value of an engine default text ("" for none).
QString defaultSql(const QString& defaultValue);
// Creates a table with its indexes and side data (one savepoint).
void createTable(Connection& connection, const TableModel& model);
// Creates one index (3284 when the table has one of that name, 3283 for a second primary).
void createIndex(Connection& connection, const QString& table, const IndexModel& index);
// Writes the table again with a changed definition, keeping its rows and AutoNumber counter.
void rebuildTable(Connection& connection, const TableModel& current, const TableModel& wanted);

}  // namespace db

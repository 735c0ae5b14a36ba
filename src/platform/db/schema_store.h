#pragma once

#include <QHash>
#include <QString>

#include "platform/db/base/sql_value.h"

namespace db {

class Connection;

// What a declared SQLite type can't hold is kept in two side tables of ours: the columns'
// AllowZeroLength flag and the engine's text of their default, and the indexes' Primary
// flag (with the name under which the rowid key is shown). Text columns get triggers that
// refuse values longer than their size (3163) in every INSERT and UPDATE.
namespace schema_store {

inline constexpr const char* kColumnsTable = "vesk_columns";
inline constexpr const char* kIndexesTable = "vesk_indexes";
// One row, one number: raised by triggers in the file at every change of the two side
// tables, whoever makes it (another workstation, an older program, the sqlite3 shell), so
// that a connection sees that its definitions are stale by reading one number.
inline constexpr const char* kChangesTable = "vesk_side_changes";

// Creates the side tables and their change counter when they are missing.
void ensure(Connection& connection);

struct ColumnExtras {
    bool known = false;  // a row exists
    bool allowZeroLength = false;
    QString defaultValue;
};
void setAllowZeroLength(Connection& connection, const QString& table, const QString& column,
                        bool allow);
void setDefaultText(Connection& connection, const QString& table, const QString& column,
                    const QString& defaultValue);
void renameColumn(Connection& connection, const QString& table, const QString& from,
                  const QString& to);
void renameTable(Connection& connection, const QString& from, const QString& to);

struct IndexExtras {
    bool known = false;
    bool primary = false;
    bool rowidKey = false;
    QString name;  // the stored SQLite name ("table.index")
};
// The rowid key's own index entry of a table, when one was named.
IndexExtras rowidKeyIndex(Connection& connection, const QString& table);
// The side data of one table's columns and of the indexes, read in two statements.
struct TableExtras {
    QHash<QString, ColumnExtras> columns;  // by case-folded column name
    QHash<QString, IndexExtras> indexes;   // by case-folded SQLite index name
    IndexExtras rowidKey;
    ColumnExtras column(const QString& name) const;
    IndexExtras index(const QString& sqliteName) const;
};
TableExtras tableExtras(Connection& connection, const QString& table);
void setIndexExtras(Connection& connection, const QString& sqliteName, const QString& table,
                    bool primary, bool rowidKey);
void removeIndexExtras(Connection& connection, const QString& sqliteName);

// Drops the length triggers of a table, so that its columns can be dropped or renamed.
void dropLengthTriggers(Connection& connection, const QString& table);
// Brings the length triggers of every table in line with its columns and forgets side data
// of columns, indexes and tables that no longer exist. Run after every schema change.
void sync(Connection& connection);

}  // namespace schema_store

}  // namespace db

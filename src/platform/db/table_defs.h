#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

class Connection;
struct TableDefData;
struct FieldDefData;
struct IndexDefData;

// The definition of one column. A new field (TableDef::createField) takes every property
// until it is appended; an appended field writes a changed Name, AllowZeroLength,
// DefaultValue or Required to the database at once. Type, Size and the AutoNumber
// attribute can't be changed once appended (3219).
class FieldDef {
  public:
    FieldDef() = default;

    QString name() const;
    void setName(const QString& name);  // renames the column when appended
    int type() const;                   // FieldType
    void setType(int type);
    int size() const;  // characters for Text; the engine's sizes else
    void setSize(int size);
    bool allowZeroLength() const;
    void setAllowZeroLength(bool allow);
    bool required() const;
    void setRequired(bool required);
    // The engine's default expression as text ("0", "\"\"" for an empty text, "Now()");
    // empty for none.
    QString defaultValue() const;
    void setDefaultValue(const QString& expression);
    int attributes() const;  // dbAutoIncrField for an AutoNumber column
    void setAttributes(int attributes);
    bool autoIncrement() const { return (attributes() & 16) != 0; }
    int ordinalPosition() const;
    bool isAppended() const;

  private:
    friend class FieldDefs;
    friend class TableDef;
    explicit FieldDef(std::shared_ptr<FieldDefData> d) : d_(std::move(d)) {}
    FieldDefData& data() const;
    std::shared_ptr<FieldDefData> d_;
};

// The definition of one index: its name, Primary and Unique flags and its columns.
class IndexDef {
  public:
    IndexDef() = default;

    QString name() const;
    void setName(const QString& name);
    bool primary() const;
    void setPrimary(bool primary);
    bool unique() const;
    void setUnique(bool unique);
    QStringList fields() const;  // the column names in index order
    // The fields as the engine writes them: "+Name;-Datum" (ascending "+", descending "-").
    QString fieldsText() const;
    // Adds a column to a new index.
    void appendField(const QString& column, bool descending = false);
    bool isAppended() const;

  private:
    friend class IndexDefs;
    friend class TableDef;
    explicit IndexDef(std::shared_ptr<IndexDefData> d) : d_(std::move(d)) {}
    IndexDefData& data() const;
    std::shared_ptr<IndexDefData> d_;
};

// The columns of a table definition, in the table's order.
class FieldDefs {
  public:
    int count() const;
    FieldDef item(int index) const;            // 3265 outside 0..count-1
    FieldDef item(const QString& name) const;  // without regard to case; 3265 when missing
    bool contains(const QString& name) const;
    QList<FieldDef> toList() const;
    // Adds a column: to the table in the database when the table is appended.
    void append(const FieldDef& field);
    // Drops a column (3280 while an index uses it).
    void remove(const QString& name);
    // Reads the columns again from the database.
    void refresh();

  private:
    friend class TableDef;
    explicit FieldDefs(std::shared_ptr<TableDefData> t) : t_(std::move(t)) {}
    std::shared_ptr<TableDefData> t_;
};

// The indexes of a table definition, in the order in which they were made (the rowid key
// of an AutoNumber table first).
class IndexDefs {
  public:
    int count() const;
    IndexDef item(int index) const;
    IndexDef item(const QString& name) const;  // 3265 when missing
    bool contains(const QString& name) const;
    QList<IndexDef> toList() const;
    void append(const IndexDef& index);
    void remove(const QString& name);
    void refresh();

  private:
    friend class TableDef;
    explicit IndexDefs(std::shared_ptr<TableDefData> t) : t_(std::move(t)) {}
    std::shared_ptr<TableDefData> t_;
};

// The definition of one table. Database::createTableDef makes a new one, which takes fields
// and indexes until TableDefs::append writes it to the database.
class TableDef {
  public:
    TableDef() = default;

    QString name() const;
    void setName(const QString& name);  // renames the table when appended
    FieldDefs fields() const;
    IndexDefs indexes() const;
    // A new field or index for this table; append it to fields() or indexes().
    FieldDef createField(const QString& name, int type = 0, int size = 0) const;
    IndexDef createIndex(const QString& name) const;
    bool isAppended() const;
    // Reads the definition again from the database.
    void refresh();

  private:
    friend class TableDefs;
    friend class Database;
    friend class FieldDefs;
    friend class IndexDefs;
    explicit TableDef(std::shared_ptr<TableDefData> d) : d_(std::move(d)) {}
    // A table definition that is not appended yet.
    static TableDef newTable(std::shared_ptr<Connection> connection, const QString& name);
    TableDefData& data() const;
    std::shared_ptr<TableDefData> d_;
};

// The tables of the database, sorted by name; SQLite's own tables and this layer's side
// tables are not listed.
class TableDefs {
  public:
    int count() const;
    TableDef item(int index) const;
    TableDef item(const QString& name) const;  // without regard to case; 3265 when missing
    bool contains(const QString& name) const;
    QList<TableDef> toList() const;
    // Creates the table in the database with its fields and indexes.
    void append(const TableDef& table);
    // Drops a table (3265 when missing).
    void remove(const QString& name);
    void refresh();

  private:
    friend class Database;
    explicit TableDefs(std::shared_ptr<Connection> connection);
    std::shared_ptr<Connection> connection_;
    QStringList names_;
};

}  // namespace db

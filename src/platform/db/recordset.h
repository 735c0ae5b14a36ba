#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "platform/db/thread_shared.h"
#include "platform/vb/variant.h"

namespace db {

class Connection;
struct RecordsetData;
struct SqlValue;
struct TranslatedSql;

// How a recordset is opened.
enum class RecordsetType {
    Table,        // a whole table in table order, updatable
    Dynaset,      // updatable rows of one table or one table's query
    Snapshot,     // a read-only copy of the rows
    ForwardOnly,  // read-only, for a single pass
};

// What the recordset's edit buffer holds.
enum class EditMode { None, Edit, AddNew };

// One field of a recordset: its name, type and size and the value of the current row (or
// of the edit buffer while a row is being edited or added).
class Field {
  public:
    QString name() const;
    int type() const;  // FieldType; dbUnknownType for an expression of unknown type
    int size() const;
    // The value of the current row; 3021 without a current row, 3167 for a deleted row.
    vb::Variant value() const;
    // Sets the value in the edit buffer (3020 without AddNew or Edit, 3164 for a field that
    // can't be written, 3163 for a text too long for the column, 3349 for a number out of
    // the column's range, 3421 for a value the column's type can't take).
    void setValue(const vb::Variant& value);
    bool isNull() const { return value().isNull(); }
    // The table and column the field comes from; empty for an expression.
    QString sourceTable() const;
    QString sourceField() const;
    bool updatable() const;

  private:
    friend class Recordset;
    Field(ThreadSharedRef<RecordsetData> d, int index) : d_(std::move(d)), index_(index) {}
    ThreadSharedRef<RecordsetData> d_;
    int index_;
};

// The rows of a query. Every row is read when the recordset opens and the statement is
// reset at once, so that no lock is held between calls. A dynaset keeps the key of each row
// and reads and writes a row by its key; it sees the changes that other connections make
// to its rows, and a Requery sees their new rows. Copies share one recordset;
// a recordset and its copies and fields belong to the thread of its connection.
class Recordset {
  public:
    Recordset() = default;  // a closed recordset

    bool isOpen() const;
    RecordsetType type() const;
    bool updatable() const;

    bool eof() const;
    bool bof() const;
    // 3021 when the move would leave the rows (MoveNext at EOF, MovePrevious at BOF).
    void moveNext();
    void movePrevious();
    void moveFirst();
    void moveLast();
    int recordCount() const;       // the rows, without the deleted ones
    int absolutePosition() const;  // -1 without a current row

    int fieldCount() const;
    Field fields(int index) const;            // 3265 outside 0..fieldCount-1
    Field fields(const QString& name) const;  // without regard to case; 3265 when missing
    // Shorthands for fields(name).value() and fields(name).setValue(value).
    vb::Variant value(const QString& name) const;
    void setValue(const QString& name, const vb::Variant& value);

    // Starts a new row. Columns with a default show it. An AutoNumber column shows the new
    // row's number as soon as it is read: the number is taken then and kept for the row (a
    // row that is not saved leaves a gap, as in Jet); unread, the row gets its number when
    // it is saved. 3027 for a read-only recordset.
    void addNew();
    // Starts editing the current row with its values as they stand in the database now.
    void edit();
    // Writes the edit buffer (3020 without AddNew or Edit). A changed row is written by its
    // key, only the fields that were set; 3167 when another connection deleted it. After
    // AddNew the current row stays where it was; when there was none, the new row becomes
    // the current one. The written row is LastModified.
    void update();
    void cancelUpdate();
    EditMode editMode() const;
    // Deletes the current row (3021 without one). It stays current until the next move.
    void remove();

    // Searches the rows in the recordset's order for the first (last, next, previous) one
    // that meets a condition written in Jet SQL, with optional "?" parameters. Without a
    // match noMatch() is true and the current row stays.
    void findFirst(const QString& criteria, const QList<vb::Variant>& params = {});
    void findLast(const QString& criteria, const QList<vb::Variant>& params = {});
    void findNext(const QString& criteria, const QList<vb::Variant>& params = {});
    void findPrevious(const QString& criteria, const QList<vb::Variant>& params = {});
    bool noMatch() const;

    // The current row's bookmark; setting one makes its row current (3159 for a bookmark
    // of another recordset or of the rows before a Requery).
    QByteArray bookmark() const;
    void setBookmark(const QByteArray& bookmark);
    // The bookmark of the row added or changed last (3159 when none was).
    QByteArray lastModified() const;

    // Runs the query again and goes to the first row.
    void requery();
    void close();

  private:
    friend class Database;
    explicit Recordset(ThreadSharedRef<RecordsetData> d) : d_(std::move(d)) {}
    // Opens the rows of a translated SELECT on a connection; a console read is prepared
    // under the SQL console's authorizer.
    static Recordset open(const std::shared_ptr<Connection>& connection, const TranslatedSql& sql,
                          RecordsetType type, const QList<SqlValue>& params, bool console = false);
    RecordsetData& data() const;
    // The same with the rows read (a keyed recordset reads its keys on first use).
    RecordsetData& rowData() const;
    ThreadSharedRef<RecordsetData> d_;
};

}  // namespace db

#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>

#include "platform/db/recordset.h"
#include "platform/vb/variant.h"

namespace db {
class Database;
}

namespace config {

// The rows of one table's query as an editable grid model. Each row remembers its
// recordset bookmark (its key) and a changed cell is written back to that row at once;
// typing into the empty line after the last row adds a new row. A value the table
// refuses is reported through the error hook and the cell keeps its stored value.
class DynasetModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    explicit DynasetModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Reads the rows of the SELECT (a DbError when the query fails).
    void open(db::Database& database, const QString& sql);
    void close();
    bool isOpen() const { return rows_.isOpen(); }

    // The rows shown, the empty new-row line not counted.
    int recordCount() const { return static_cast<int>(cache_.size()); }
    vb::Variant value(int row, int column) const;
    QString fieldName(int column) const;

    // Rules of the editor.
    void setLockedColumns(const QSet<int>& columns) { locked_ = columns; }
    void setEditable(bool editable);  // false: every cell is read-only
    void setAllowAddNew(bool allow);  // shows the empty new-row line
    bool allowAddNew() const { return allowAddNew_; }
    // Changes a value before it is written (cutting a text, for instance).
    void setValueFilter(std::function<vb::Variant(int column, const vb::Variant&)> filter) {
        filter_ = std::move(filter);
    }
    // Receives the error of a refused write.
    void setErrorHandler(std::function<void(std::exception_ptr)> handler) {
        errorHandler_ = std::move(handler);
    }

    // Writes a value into a cell (the new-row line adds a row); false when refused.
    bool writeValue(int row, int column, const vb::Variant& value);
    // Deletes a row; false when refused.
    bool removeRecord(int row);
    // The row written last (-1 when none).
    int lastModifiedRow() const { return lastModified_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  signals:
    // A row was typed into, added or deleted.
    void dataWritten();

  private:
    QList<vb::Variant> readRow() const;

    db::Recordset rows_;
    QStringList fields_;
    QList<QByteArray> bookmarks_;
    QList<QList<vb::Variant>> cache_;
    QSet<int> locked_;
    bool editable_ = true;
    bool allowAddNew_ = false;
    int lastModified_ = -1;
    std::function<vb::Variant(int, const vb::Variant&)> filter_;
    std::function<void(std::exception_ptr)> errorHandler_;
};

}  // namespace config

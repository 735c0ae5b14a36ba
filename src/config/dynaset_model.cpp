/*
 * Backs an editable grid with a dynaset recordset. `open` reads every record once and keeps, at
 * the same index, its bookmark in `bookmarks_` and a copy of its values in `cache_`; the view
 * reads only that cache. An edit goes from `setData` to `writeValue`, which moves the recordset to
 * the row's bookmark (or adds a record), writes and updates it, then reads the record back into
 * the cache, so the grid shows what the table stored. One extra row past `recordCount` is the
 * new-row line, present only while adding is allowed and the recordset is open.
 */
#include "config/dynaset_model.h"

#include "platform/db/database.h"
#include "platform/vb/conversions.h"

namespace config {

// The model is reset before anything is replaced, so a view never pairs old rows with new fields.
void DynasetModel::open(db::Database& database, const QString& sql) {
    beginResetModel();
    rows_ = db::Recordset();
    fields_.clear();
    bookmarks_.clear();
    cache_.clear();
    lastModified_ = -1;
    // If the query or a read throws, `endResetModel` still runs before the exception leaves, so a
    // view is not left inside an unfinished reset; rows read up to the failure stay in the model.
    try {
        rows_ = database.openRecordset(sql, db::RecordsetType::Dynaset);
        for (int i = 0; i < rows_.fieldCount(); ++i)
            fields_.append(rows_.fields(i).name());
        // One pass over the recordset adds a bookmark and a cache row at the same index each time;
        // `writeValue` and `removeRecord` rely on that pairing to find the record behind a grid
        // row.
        for (; !rows_.eof(); rows_.moveNext()) {
            bookmarks_.append(rows_.bookmark());
            cache_.append(readRow());
        }
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void DynasetModel::close() {
    beginResetModel();
    rows_ = db::Recordset();
    fields_.clear();
    bookmarks_.clear();
    cache_.clear();
    endResetModel();
}

// Reads the values of the record the recordset stands on now, in field order, so callers must
// position the recordset first.
QList<vb::Variant> DynasetModel::readRow() const {
    QList<vb::Variant> values;
    for (int i = 0; i < rows_.fieldCount(); ++i)
        values.append(rows_.fields(i).value());
    return values;
}

// An out-of-range row or column gives Null instead of failing; the new-row line, whose index
// equals `recordCount`, therefore always reads as Null.
vb::Variant DynasetModel::value(int row, int column) const {
    if (row < 0 || row >= cache_.size() || column < 0 || column >= fields_.size())
        return vb::Variant::null();
    return cache_.at(row).at(column);
}

QString DynasetModel::fieldName(int column) const {
    return fields_.value(column);
}

void DynasetModel::setEditable(bool editable) {
    editable_ = editable;
    // The range covers the whole grid, so views ask `flags()` again for every cell and pick up the
    // new editable state.
    emit dataChanged(index(0, 0),
                     index(std::max(rowCount() - 1, 0), std::max(columnCount() - 1, 0)));
}

void DynasetModel::setAllowAddNew(bool allow) {
    if (allow == allowAddNew_)
        return;
    if (allow) {
        // The new-row line is announced as one row inserted or removed at index `recordCount`,
        // because `rowCount` adds it only while `allowAddNew_` is set.
        beginInsertRows({}, recordCount(), recordCount());
        allowAddNew_ = true;
        endInsertRows();
    } else {
        beginRemoveRows({}, recordCount(), recordCount());
        allowAddNew_ = false;
        endRemoveRows();
    }
}

bool DynasetModel::writeValue(int row, int column, const vb::Variant& given) {
    if (!rows_.isOpen() || column < 0 || column >= fields_.size())
        return false;
    // The filter runs before anything is written, so the table receives the filtered value and the
    // cache later holds what the table kept.
    const vb::Variant value = filter_ ? filter_(column, given) : given;
    const bool adding = row >= recordCount();
    try {
        if (adding) {
            rows_.addNew();
        } else {
            rows_.setBookmark(bookmarks_.at(row));
            rows_.edit();
        }
        rows_.fields(column).setValue(value);
        rows_.update();
        // After `update` the recordset is moved to the last modified record, so `readRow` reads
        // that record back, including any value the table filled in or changed itself.
        rows_.setBookmark(rows_.lastModified());
        if (adding) {
            // A new record is always appended after the last cached row; with 3 rows it becomes
            // row 3, and `lastModified_` becomes 3.
            beginInsertRows({}, recordCount(), recordCount());
            bookmarks_.append(rows_.bookmark());
            cache_.append(readRow());
            endInsertRows();
            lastModified_ = recordCount() - 1;
        } else {
            cache_[row] = readRow();
            lastModified_ = row;
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
    } catch (...) {
        // On failure a pending edit or add is cancelled so the recordset is not left in edit mode.
        // The cache is not touched, so the cell keeps its stored value, and the error goes to the
        // handler when one is set.
        if (rows_.editMode() != db::EditMode::None)
            rows_.cancelUpdate();
        if (errorHandler_)
            errorHandler_(std::current_exception());
        return false;
    }
    emit dataWritten();
    return true;
}

bool DynasetModel::removeRecord(int row) {
    if (row < 0 || row >= recordCount())
        return false;
    try {
        // The record is deleted first. Only when that succeeds are its bookmark and cache entry
        // dropped, so a refused delete leaves the grid as it was; this path does not call the
        // error handler.
        rows_.setBookmark(bookmarks_.at(row));
        rows_.remove();
    } catch (...) {
        return false;
    }
    beginRemoveRows({}, row, row);
    bookmarks_.removeAt(row);
    cache_.removeAt(row);
    endRemoveRows();
    emit dataWritten();
    return true;
}

int DynasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return recordCount() + (allowAddNew_ && rows_.isOpen() ? 1 : 0);
}

int DynasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant DynasetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const vb::Variant v = value(index.row(), index.column());
    // Null and Empty both show as empty text; every other value is shown as its `CStr` conversion.
    if (v.isNull() || v.isEmpty())
        return QString();
    return vb::CStr(v);
}

QVariant DynasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return fieldName(section);
    // Record rows are numbered from 1, and the new-row line is labelled "*".
    return section < recordCount() ? QVariant(section + 1) : QVariant(QStringLiteral("*"));
}

Qt::ItemFlags DynasetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A locked column stays read-only even while the model is editable; the row does not matter.
    if (editable_ && !locked_.contains(index.column()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DynasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const QString text = value.toString();
    // The typed text is compared with the text shown, so leaving a cell unchanged writes nothing
    // to the table.
    if (index.row() < recordCount() && text == data(index, Qt::EditRole).toString())
        return false;  // nothing changed
    if (index.row() >= recordCount() && text.isEmpty())
        return false;  // an untouched new-row line adds nothing
    // An emptied cell is stored as Null, not as an empty text.
    return writeValue(index.row(), index.column(),
                      text.isEmpty() ? vb::Variant::null() : vb::Variant(text));
}

}  // namespace config

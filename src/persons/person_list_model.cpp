/*
 * Holds the person window's result list as a Qt table model. setEntries and setNotice reset the
 * whole list, while addEntry and removeEntry change one row and send the matching insert or remove
 * signals. text() derives every cell from the stored entry, so data() and sort() read the same
 * strings. Whenever entries_ holds persons, notice_ is empty: setNotice clears the entries, and
 * setEntries and addEntry clear the notice. sort() reorders entries_ in place and moves the
 * persistent indexes, so that a selection follows its person.
 */
#include "persons/person_list_model.h"

#include <algorithm>
#include <numeric>
#include <string_view>

#include "platform/db/sql/text_collation.h"
#include "platform/vb/variant.h"

namespace persons {

PersonListModel::PersonListModel(QObject* parent) : QAbstractTableModel(parent) {}

void PersonListModel::setHeaders(const QStringList& headers) {
    // Missing headers become empty texts, and headers beyond kColumns are ignored.
    for (int i = 0; i < kColumns; ++i)
        headers_[i] = i < headers.size() ? headers[i] : QString();
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void PersonListModel::setEntries(std::vector<PersonListEntry> entries, const QString& dateFormat) {
    beginResetModel();
    entries_ = std::move(entries);
    notice_.clear();
    // Starts a fresh cache in the format given for the new list.
    dates_ = DateTextCache(dateFormat);
    endResetModel();
}

void PersonListModel::setNotice(const QString& text) {
    beginResetModel();
    entries_.clear();
    notice_ = text;
    endResetModel();
}

void PersonListModel::clear() {
    // An empty notice makes rowCount 0, so a cleared list shows no row at all.
    setNotice(QString());
}

void PersonListModel::removeEntry(int row) {
    // Rows outside the list are ignored. Removing the last person leaves no row, since notice_ is
    // already empty then.
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    beginRemoveRows({}, row, row);
    entries_.erase(entries_.begin() + row);
    endRemoveRows();
}

void PersonListModel::addEntry(PersonListEntry entry) {
    // The notice row may be showing and would turn into the first person's row, leaving the row
    // count at 1. An insert signal would claim 2 rows, so the model is reset instead.
    if (entries_.empty()) {
        beginResetModel();
        notice_.clear();
        entries_.push_back(std::move(entry));
        endResetModel();
        return;
    }
    const int row = static_cast<int>(entries_.size());
    beginInsertRows({}, row, row);
    entries_.push_back(std::move(entry));
    endInsertRows();
}

qint32 PersonListModel::personId(int row) const {
    return row >= 0 && row < static_cast<int>(entries_.size()) ? entries_[row].id : 0;
}

int PersonListModel::rowOf(qint32 id) const {
    // A linear search; the first of several rows with the same id wins.
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [id](const PersonListEntry& e) { return e.id == id; });
    return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

QString PersonListModel::text(int row, int column) const {
    // Without persons only cell (0,0) shows the notice; personId still gives 0 for it.
    if (entries_.empty())
        return row == 0 && column == 0 ? notice_ : QString();
    if (row < 0 || row >= static_cast<int>(entries_.size()))
        return QString();
    const PersonListEntry& e = entries_[row];
    switch (column) {
        case 0:
            // For example, no surname and first name "Anna" shows "Anna" here and again in column
            // 1.
            return !e.surname.isEmpty()     ? e.surname
                   : !e.firstName.isEmpty() ? e.firstName
                                            : e.company;
        case 1:
            return e.firstName;
        case 2:
            return e.company;
        case 3:
            return e.account;
        case kBirthDateColumn:
            // Formats through dates_, which is mutable so that this const method can use it.
            return e.hasBirthDate ? dates_.text(vb::Variant::fromDate(e.birthDate)) : QString();
        default:
            return QString();
    }
}

int PersonListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: no index has children.
    if (parent.isValid())
        return 0;
    if (entries_.empty())
        return notice_.isEmpty() ? 0 : 1;
    return static_cast<int>(entries_.size());
}

int PersonListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant PersonListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return text(index.row(), index.column());
}

QVariant PersonListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return headers_[section];
}

void PersonListModel::sort(int column, Qt::SortOrder order) {
    // With fewer than two persons there is nothing to order, and a notice row is never sorted.
    if (column < 0 || column >= kColumns || entries_.size() < 2)
        return;
    const int count = static_cast<int>(entries_.size());
    // The texts once, as UTF-8, for the database's comparison.
    std::vector<QByteArray> keys(count);
    // Each key is built once per row rather than on every comparison. compareJetText takes UTF-8
    // views.
    for (int row = 0; row < count; ++row)
        keys[row] = text(row, column).toUtf8();
    // Row numbers are sorted rather than entries, so keys[a] stays aligned with entries_[a].
    // stable_sort keeps equal texts in their previous order.
    std::vector<int> sorted(count);
    std::iota(sorted.begin(), sorted.end(), 0);
    const auto compare = [&keys](int a, int b) {
        return db::compareJetText(std::string_view(keys[a].constData(), keys[a].size()),
                                  std::string_view(keys[b].constData(), keys[b].size()));
    };
    // Descending compares with > 0 instead of reversing the result, so equal texts keep their
    // order in both directions.
    if (order == Qt::AscendingOrder)
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&compare](int a, int b) { return compare(a, b) < 0; });
    else
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&compare](int a, int b) { return compare(a, b) > 0; });

    // Sent before entries_ changes, while the persistent indexes still name the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(count);
    std::vector<PersonListEntry> reordered;
    reordered.reserve(count);
    for (int i = 0; i < count; ++i) {
        // newRow maps an old row to its new one. For sorted = {2,0,1}, old row 2 becomes row 0 and
        // old row 0 becomes row 1.
        newRow[sorted[i]] = i;
        reordered.push_back(std::move(entries_[sorted[i]]));
    }
    entries_ = std::move(reordered);
    // The persistent indexes still carry old row numbers; each is moved through newRow with its
    // column kept.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& index : persistent)
        moved.append(this->index(newRow[index.row()], index.column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

}  // namespace persons

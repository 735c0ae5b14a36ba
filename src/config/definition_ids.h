#pragma once

#include <QList>
#include <QSet>
#include <QString>

namespace db {
class Database;
}

// Ids for new resources, services and pages. Appointments, pages and workstations refer
// to these items by id, and a deleted item's id may still be named there (or in the
// model of another workstation). A new item therefore takes the lowest free slot whose
// id nothing names any more, so that old references never point at the new item.
namespace config {

// Adds to `ids` the id of every item of the resource list `list` whose letter is
// `letter` ("D3;D12;U7;" with 'D' adds 3 and 12). Items are matched whole.
void collectItemIds(const QString& list, QChar letter, QSet<int>& ids);

// Resource ids named by appointments and pages ("D" items).
QSet<int> referencedResourceIds(db::Database& database);
// Service ids named by appointments ("U" items).
QSet<int> referencedMethodIds(db::Database& database);
// Page ids named by workstations: their visible pages ("P" items) and their start views
// (a start view n above 0 is page n - 1).
QSet<int> referencedPageIds(db::Database& database);

// The slot for a new item: the lowest index from `first` whose name is blank and that is
// not in `taken`; else the lowest index past the end that is not in `taken`.
template <typename Rec>
int newDefinitionSlot(const QList<Rec>& items, int first, const QSet<int>& taken) {
    for (int i = first; i < items.size(); ++i) {
        if (items.at(i).Name.trimmed().isEmpty() && !taken.contains(i))
            return i;
    }
    int slot = std::max<int>(static_cast<int>(items.size()), first);
    while (taken.contains(slot))
        ++slot;
    return slot;
}

// The ids of the named items of a list (the items a model defines).
template <typename Rec>
QSet<int> namedIds(const QList<Rec>& items) {
    QSet<int> ids;
    for (int i = 0; i < items.size(); ++i) {
        if (!items.at(i).Name.isEmpty())
            ids.insert(i);
    }
    return ids;
}

}  // namespace config

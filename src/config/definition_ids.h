#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>

namespace db {
class Database;
}

// Ids for new resources, services and pages. Appointments, pages and workstations refer
// to these items by id, and a deleted item's id may still be named there (or in the
// model of another workstation). A new item therefore takes the lowest free slot whose
// id nothing names any more, so that old references never point at the new item.
namespace config {

// True when an appointment or a page names the resource id ("D" item).
bool resourceIdInUse(db::Database& database, int id);
// True when an appointment names the service id ("U" item).
bool methodIdInUse(db::Database& database, int id);
// True when a workstation names the page id: in its visible pages ("P" item) or as its
// start view (a start view n above 0 is page n - 1).
bool pageIdInUse(db::Database& database, int id);

// The slot for a new item: the lowest index from `first` whose name is blank and that
// `taken` does not claim; else the lowest such index past the end.
template <typename Rec, typename Taken>
int newDefinitionSlot(const QList<Rec>& items, int first, Taken&& taken) {
    for (int i = first; i < items.size(); ++i) {
        if (items.at(i).Name.trimmed().isEmpty() && !taken(i))
            return i;
    }
    int slot = std::max<int>(static_cast<int>(items.size()), first);
    while (taken(slot))
        ++slot;
    return slot;
}

// Which ids a new item must not take during one opening of an editor: the ids named in
// the model when it opened, and the ids that the look-up finds still named elsewhere
// (each looked up once).
class TakenIds {
  public:
    TakenIds() = default;
    TakenIds(QSet<int> named, std::function<bool(int)> lookUp)
        : named_(std::move(named)), lookUp_(std::move(lookUp)) {}
    bool operator()(int id) {
        if (named_.contains(id))
            return true;
        if (!found_.contains(id))
            found_.insert(id, lookUp_ && lookUp_(id));
        return found_.value(id);
    }

  private:
    QSet<int> named_;
    std::function<bool(int)> lookUp_;
    QHash<int, bool> found_;
};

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

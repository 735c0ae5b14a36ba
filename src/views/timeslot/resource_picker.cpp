/*
 * Fills the resource picker combo box of the single-resource views and keeps w.SelectedResource in
 * line with its selection. The Entries struct gathers parallel name and id lists plus the index to
 * select, and showEntries copies them into the box with each id as item data. Fill_ListResources
 * takes one of two paths. With a page that has a resource list, pageResources gives the page's
 * active resources. Otherwise resources are gathered kind by kind. core::gIgnoreEvents stays true
 * while the box is rebuilt and is reset on both exit paths.
 */
#include "views/timeslot/resource_picker.h"

#include <QComboBox>
#include <QList>
#include <QStringList>

#include "calendar/frm_terminliste.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"

namespace timeslot {

namespace {

// The picker's entries as they are collected, and the one to select (-1: none).
struct Entries {
    // Kept at the same length: index i of names and ids is one entry.
    QStringList names;
    QList<int> ids;
    int selected = -1;

    void add(const QString& name, int id) {
        names << name;
        ids << id;
    }
    // An entry whose id equals selectedResource becomes the selected one. With markOnPage the
    // shared resource record gets GridCol 1.
    void addResource(int id, qint16 selectedResource, bool markOnPage) {
        refdata::ResourceRec& resource = refdata::gResources[id];
        add(resource.Name, id);
        if (id == selectedResource)
            selected = static_cast<int>(ids.size()) - 1;
        if (markOnPage)
            resource.GridCol = 1;
    }
    // Moving selected down by one keeps it on the same entry once the first entry is gone.
    void removeFirst() {
        names.removeFirst();
        ids.removeFirst();
        if (selected >= 0)
            --selected;
    }
};

// The ids of the page list's entries that name an active resource, in list order. A list
// of exactly one valid entry makes that resource the selected one.
QList<int> pageResources(const QString& resources, qint16& SelectedResource) {
    QList<int> ids;
    // The entries of gResList from 0 to last are looped over. When last is 0 and that single entry
    // is a valid non-service one, its id becomes SelectedResource, even before its active flag is
    // checked.
    const qint16 last = refdata::GetResFromString(resources);
    if (last == 0 && refdata::gResList[0][refdata::kResMark] != refdata::kInvalidEntry &&
        refdata::gResList[0][refdata::kResKind] != refdata::kServiceKind)
        SelectedResource = refdata::gResList[0][refdata::kResId];
    for (int i = 0; i <= last; ++i) {
        const refdata::ResListEntry& entry = refdata::gResList[static_cast<size_t>(i)];
        if (entry[refdata::kResMark] == refdata::kInvalidEntry ||
            entry[refdata::kResKind] == refdata::kServiceKind)
            continue;
        const int id = entry[refdata::kResId];
        // Ids outside gResources are skipped rather than indexed.
        if (id < 0 || id >= refdata::gResources.size())
            continue;
        if (refdata::gResources[id].Active != 0)
            ids << id;
    }
    return ids;
}

void showEntries(QComboBox* list, const Entries& entries) {
    list->clear();
    for (int i = 0; i < entries.ids.size(); ++i)
        list->addItem(entries.names[i], entries.ids[i]);
    // An index of -1 leaves the box with no current item.
    list->setCurrentIndex(entries.selected);
}

}  // namespace

void Fill_ListResources(calendar::FrmTerminliste& w, qint16 ResType, bool WithAllEntry,
                        qint16 PageIndex, bool MarkOnPage) {
    QComboBox* list = w.listResources;
    // Returns before gIgnoreEvents is set, so a missing box leaves it unchanged.
    if (list == nullptr)
        return;
    core::gIgnoreEvents = true;
    Entries entries;
    if (WithAllEntry)
        entries.add(core::gLabelAll + QStringLiteral(" Ressourcen"), -1);

    const bool hasPage = PageIndex >= 0 && PageIndex < refdata::gPages.size() &&
                         !refdata::gPages[PageIndex].Resources.isEmpty();
    if (hasPage) {
        const QList<int> ids =
            pageResources(refdata::gPages[PageIndex].Resources, w.SelectedResource);
        for (int id : ids)
            entries.addResource(id, w.SelectedResource, MarkOnPage);
        // With one page resource the all entry is dropped and that resource is selected.
        if (ids.size() == 1) {
            if (WithAllEntry)
                entries.removeFirst();
            entries.selected = 0;
            w.SelectedResource = static_cast<qint16>(entries.ids[0]);
        } else if (ids.size() >= 2 && entries.selected < 0) {
            entries.selected = 0;
            w.SelectedResource = static_cast<qint16>(entries.ids[0]);
        }
        showEntries(list, entries);
        core::gIgnoreEvents = false;
        return;
    }

    // Practitioners, rooms, devices, assistants.
    static const int kKindOrder[] = {0, 1, 3, 2};
    for (int kind : kKindOrder) {
        // A ResType of 0 or more keeps only that kind. A negative ResType runs all four kinds in
        // kKindOrder.
        if (ResType >= 0 && ResType != kind)
            continue;
        // The loop bound is capped by the vector size, so gResourceMax cannot index past
        // gResources.
        const int last = qMin<int>(refdata::gResourceMax, refdata::gResources.size() - 1);
        for (int id = 0; id <= last; ++id) {
            const refdata::ResourceRec& resource = refdata::gResources[id];
            if (resource.Type == kind && resource.Active != 0 && resource.Defined != 0)
                entries.addResource(id, w.SelectedResource, MarkOnPage);
        }
    }
    // Without a matching resource, the all entry is selected and SelectedResource becomes -1.
    if (WithAllEntry && entries.selected < 0) {
        entries.selected = 0;
        w.SelectedResource = -1;
    }
    showEntries(list, entries);
    core::gIgnoreEvents = false;
}

}  // namespace timeslot

#pragma once

#include <QtGlobal>

namespace calendar {
class FrmTerminliste;
}

// The resource picker listResources of the single-resource views.
namespace timeslot {

// Fills listResources and sets SelectedResource. WithAllEntry adds gLabelAll &
// " Ressourcen" (item data -1) first. With PageIndex 0 or more and a page with a resource
// list: the page's active resources in list order (a single one is selected and the
// all-resources entry removed; otherwise the entry of SelectedResource, or the first).
// Otherwise the active, defined resources by kind (ResType below 0: practitioners, rooms,
// devices, assistants; 0 to 3: that kind only) in id order. MarkOnPage sets GridCol 1 of
// every resource listed. Selecting entries here does not run the picker's click handler.
void Fill_ListResources(calendar::FrmTerminliste& w, qint16 ResType, bool WithAllEntry,
                        qint16 PageIndex, bool MarkOnPage);

}  // namespace timeslot

/*
 * Computes the panel positions in one pass. Headings are stacked in kHeadingOrder, two rows apart,
 * each placed below the lowest resource of the heading above it. Each resource sits one row per
 * TypePos under its kind's heading. Services follow, starting from row one, in the order of their
 * Position. The height only ever grows from kPanelInitialHeight, to one row below the lowest top.
 */
#include "editor/resource_panel_layout.h"

#include <algorithm>

namespace editor {

ResourcePanelLayout layoutResourcePanel(const QList<refdata::ResourceRec>& resources,
                                        int resourceMax, const QList<refdata::MethodRec>& methods,
                                        int methodMax, int row) {
    ResourcePanelLayout layout;
    // Example with 215-twip rows: a top of 7200 raises the height from 7320 to 7415.
    const auto grow = [&layout, row](int top) {
        if (layout.height - row < top) {
            layout.height = top + row;
        }
    };
    int y = 0;
    for (size_t place = 0; place < kHeadingOrder.size(); ++place) {
        if (place > 0) {
            y += 2 * row;
        }
        const int headingTop = y;
        layout.headingTop[kHeadingOrder[place]] = headingTop;
        if (place + 1 == kHeadingOrder.size()) {
            grow(headingTop);
        }
        for (int id = 0; id <= resourceMax && id < resources.size(); ++id) {
            const refdata::ResourceRec& resource = resources[id];
            if (resource.Active == refdata::kFalse || resource.Type != kHeadingKind[place]) {
                continue;
            }
            const int top = headingTop + (resource.TypePos + 1) * row;
            y = std::max(y, top);
            grow(top);
            layout.resources.push_back({id, top});
        }
    }
    // Services: by their load position, in rows without gaps.
    std::vector<int> order(static_cast<size_t>(std::max(methodMax, 0) + 1), 0);
    for (int id = 0; id <= methodMax && id < methods.size(); ++id) {
        const int position = methods[id].Position;
        if (!methods[id].Name.isEmpty() && position >= 0 &&
            position < static_cast<int>(order.size())) {
            // Zero marks an unused position, so a service with id 0 is never placed; of two
            // services on one position, the later id wins.
            order[static_cast<size_t>(position)] = id;
        }
    }
    int rows = 0;
    for (int id : order) {
        if (id <= 0 || methods[id].Active == refdata::kFalse) {
            continue;
        }
        const int top = row + rows * row;
        grow(top);
        layout.services.push_back({id, top});
        ++rows;
    }
    return layout;
}

}  // namespace editor

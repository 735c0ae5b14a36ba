#pragma once

#include <QList>
#include <array>
#include <vector>

#include "refdata/reference_model.h"

// Where the appointment window's resource panel puts its headings and boxes, in twips
// from the panel's top: the four kind headings down the left column with each active
// resource in the row of its position within its kind, and the active services in
// gap-free rows down the right column in the order they were loaded.
namespace editor {

// The height of one row of the panel: the least, a row is as high as a line of the
// panel's font needs.
inline constexpr int kPanelRow = 215;
// The panel's initial height and the height of the part that is shown.
inline constexpr int kPanelInitialHeight = 7320;
inline constexpr int kPanelVisibleHeight = 7335;

struct PanelPlace {
    int id = 0;
    int top = 0;
};

struct ResourcePanelLayout {
    // The top of each kind heading, by the heading's index (0 practitioners, 1 rooms,
    // 2 devices, 3 assistants).
    std::array<int, 4> headingTop{};
    std::vector<PanelPlace> resources;  // the resource boxes, by id
    std::vector<PanelPlace> services;   // the service boxes, in their rows
    int height = kPanelInitialHeight;
};

// The heading indexes from the top of the panel down, and the resource kind of each.
inline constexpr std::array<int, 4> kHeadingOrder{0, 3, 1, 2};
inline constexpr std::array<int, 4> kHeadingKind{0, 2, 1, 3};  // by place

// The layout with rows of `row` twips (the gap between two kinds is two rows).
ResourcePanelLayout layoutResourcePanel(const QList<refdata::ResourceRec>& resources,
                                        int resourceMax, const QList<refdata::MethodRec>& methods,
                                        int methodMax, int row = kPanelRow);

}  // namespace editor

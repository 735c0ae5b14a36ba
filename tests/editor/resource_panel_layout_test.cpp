/*
 * Checks layoutResourcePanel, which turns resource and service records into vertical places in
 * twips. Each kind of resource has a heading, with its active, defined resources one row apart
 * below it in position order. Services form their own list. The headings follow in index order 0,
 * 3, 1, 2, spaced 430 apart when a kind is empty. The panel height stays at kPanelInitialHeight
 * unless the content runs past it.
 */
#include "editor/resource_panel_layout.h"

#include <gtest/gtest.h>

namespace {

using editor::kPanelRow;

// Builds a defined resource record of the given kind and position within that kind, active unless
// told otherwise.
refdata::ResourceRec resource(int type, int typePos, bool active = true) {
    refdata::ResourceRec r;
    r.Name = QStringLiteral("r");
    r.Type = static_cast<quint8>(type);
    r.TypePos = static_cast<qint16>(typePos);
    r.Defined = refdata::kTrue;
    r.Active = refdata::toFlag(active);
    return r;
}

// A service record counts as defined only when it has a name, so method(QString(), 0) fills an
// index with an undefined entry.
refdata::MethodRec method(const QString& name, int position, bool active = true) {
    refdata::MethodRec m;
    m.Name = name;
    m.Position = static_cast<qint16>(position);
    m.Defined = refdata::toFlag(!name.isEmpty());
    m.Active = refdata::toFlag(active);
    return m;
}

// Top of the place with that id, or -1 when the layout left the id out, as it does for an inactive
// record.
int topOf(const std::vector<editor::PanelPlace>& places, int id) {
    for (const editor::PanelPlace& place : places) {
        if (place.id == id) {
            return place.top;
        }
    }
    return -1;
}

TEST(ResourcePanelLayout, PlacesBoxesByPositionWithinTheirKind) {
    // Practitioners 1 and 5 (positions 0 and 1), no assistant, room 2, device 3 inactive.
    QList<refdata::ResourceRec> resources(6);
    resources[1] = resource(0, 0);
    resources[5] = resource(0, 1);
    resources[2] = resource(1, 0);
    resources[3] = resource(3, 0, false);
    const editor::ResourcePanelLayout layout =
        editor::layoutResourcePanel(resources, 5, {method(QString(), 0)}, 0);
    EXPECT_EQ(layout.headingTop[0], 0);
    EXPECT_EQ(topOf(layout.resources, 1), kPanelRow);
    EXPECT_EQ(topOf(layout.resources, 5), 2 * kPanelRow);
    // The assistants' heading follows 430 twips below the last practitioner, and alone
    // the rooms' heading 430 below it.
    EXPECT_EQ(layout.headingTop[3], 2 * kPanelRow + 430);
    EXPECT_EQ(layout.headingTop[1], layout.headingTop[3] + 430);
    EXPECT_EQ(topOf(layout.resources, 2), layout.headingTop[1] + kPanelRow);
    EXPECT_EQ(layout.headingTop[2], topOf(layout.resources, 2) + 430);
    EXPECT_EQ(topOf(layout.resources, 3), -1);
    EXPECT_EQ(layout.height, editor::kPanelInitialHeight);
}

// Of indexes 1 to 3, index 3 is inactive. Index 2 (position 0) comes first at one row, and index 1
// (position 2) comes next at two rows, so the unused position 1 leaves no gap. Index 0 gets no
// place even though it is named and active.
TEST(ResourcePanelLayout, ServicesInLoadOrderWithoutGaps) {
    QList<refdata::MethodRec> methods{
        method(QStringLiteral("zero"), 3), method(QStringLiteral("b"), 2),
        method(QStringLiteral("a"), 0), method(QStringLiteral("hidden"), 1, false)};
    const editor::ResourcePanelLayout layout =
        editor::layoutResourcePanel({resource(0, 0)}, 0, methods, 3);
    ASSERT_EQ(layout.services.size(), 2U);
    EXPECT_EQ(layout.services[0].id, 2);
    EXPECT_EQ(layout.services[0].top, kPanelRow);
    EXPECT_EQ(layout.services[1].id, 1);
    EXPECT_EQ(layout.services[1].top, 2 * kPanelRow);
}

// Rows taller than the least (a larger font) keep every place a whole number of rows down.
TEST(ResourcePanelLayout, TallerRowsMoveEveryPlaceByWholeRows) {
    constexpr int kRow = 300;
    QList<refdata::ResourceRec> resources(3);
    resources[1] = resource(0, 0);
    resources[2] = resource(0, 1);
    // With rows of 300, the practitioners sit at 300 and 600, and the next heading lands on 1200,
    // four whole rows down. The default row instead gives two rows plus 430.
    const editor::ResourcePanelLayout layout = editor::layoutResourcePanel(
        resources, 2, {method(QString(), 0), method(QStringLiteral("a"), 1)}, 1, kRow);
    EXPECT_EQ(topOf(layout.resources, 1), kRow);
    EXPECT_EQ(topOf(layout.resources, 2), 2 * kRow);
    EXPECT_EQ(layout.headingTop[3], 4 * kRow);
    ASSERT_EQ(layout.services.size(), 1U);
    EXPECT_EQ(layout.services[0].top, kRow);
}

// Forty practitioners put the last one at 40 rows. Three empty kinds follow at 430 each, and the
// height is the last heading plus one row, which exceeds kPanelVisibleHeight.
TEST(ResourcePanelLayout, TallContentGrowsThePanel) {
    QList<refdata::ResourceRec> resources(41);
    for (int id = 1; id <= 40; ++id) {
        resources[id] = resource(0, id - 1);
    }
    const editor::ResourcePanelLayout layout =
        editor::layoutResourcePanel(resources, 40, {method(QString(), 0)}, 0);
    const int lastHeading = layout.headingTop[2];
    EXPECT_EQ(topOf(layout.resources, 40), 40 * kPanelRow);
    EXPECT_EQ(lastHeading, 40 * kPanelRow + 3 * 430);
    EXPECT_EQ(layout.height, lastHeading + kPanelRow);
    EXPECT_GT(layout.height, editor::kPanelVisibleHeight);
}

}  // namespace

/*
 * Checks how Fill_ListResources fills the window's resource combo box from the resources the
 * fixture installs. It lists either one resource kind, all kinds when there is no page, or the
 * resources named in a page's list. It also checks which entry ends up selected and stored in
 * SelectedResource. Each entry carries its resource id under core::kItemDataRole, and the "all"
 * entry carries -1.
 */
#include "views/timeslot/resource_picker.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "core/program_state.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "day_plan_fixture.h"
#include "refdata/reference_model.h"

namespace {

class ResourcePickerTest : public DayPlanFixture {
  protected:
    void SetUp() override {
        DayPlanFixture::SetUp();
        // This sets the label of the "all" entry; TearDown clears it again.
        core::gLabelAll = QStringLiteral("     all");
        // Each resource gets an id, a name and a kind from 0 to 3.
        model.resource(1, "Adler", 0)
            .resource(2, "Room", 1)
            .resource(3, "Assist", 2)
            .resource(4, "Laser", 3)
            .resource(5, "Berg", 0);
    }
    void TearDown() override {
        core::gLabelAll.clear();
        DayPlanFixture::TearDown();
    }

    QStringList entries() {
        QStringList names;
        for (int i = 0; i < picker()->count(); ++i)
            names << picker()->itemText(i);
        return names;
    }
    QComboBox* picker() { return window->listResources; }
    int selectedId() { return picker()->currentData(core::kItemDataRole).toInt(); }
};

// With kind -1 and page -1, every resource is listed, grouped by kind in the order 0, 1, 3, 2. An
// unknown SelectedResource of -2 falls back to the "all" entry, id -1.
TEST_F(ResourcePickerTest, WithoutPageListsKindsInPickerOrder) {
    model.install();
    window->SelectedResource = -2;
    timeslot::Fill_ListResources(*window, -1, true, -1, false);
    EXPECT_EQ(entries(),
              (QStringList{"     all Ressourcen", "Adler", "Berg", "Room", "Laser", "Assist"}));
    EXPECT_EQ(selectedId(), -1);
    EXPECT_EQ(window->SelectedResource, -1);
    EXPECT_FALSE(core::gIgnoreEvents);
}

TEST_F(ResourcePickerTest, OneKindSelectsTheRememberedResourceAndMarksColumns) {
    model.install();
    window->SelectedResource = 5;
    // Kind 0 lists only its two resources and keeps the remembered 5. With the last argument true,
    // resource 1 gets grid column 1 and resource 2, which is of another kind, gets 0.
    timeslot::Fill_ListResources(*window, 0, false, -1, true);
    EXPECT_EQ(entries(), (QStringList{"Adler", "Berg"}));
    EXPECT_EQ(selectedId(), 5);
    EXPECT_EQ(refdata::gResources[1].GridCol, 1);
    EXPECT_EQ(refdata::gResources[2].GridCol, 0);

    // A kind that no resource has leaves the box empty.
    timeslot::Fill_ListResources(*window, 7, false, -1, false);  // no such kind
    EXPECT_TRUE(entries().isEmpty());
}

// A page with a single active resource drops the "all" entry and selects that resource, even
// though -1 was remembered.
TEST_F(ResourcePickerTest, PageWithOneActiveResourceDropsTheAllEntry) {
    model.page(0, dayPlanPage("Laser", "D4;"));
    model.install();
    window->SelectedResource = -1;
    timeslot::Fill_ListResources(*window, -1, true, 0, false);
    EXPECT_EQ(entries(), QStringList{"Laser"});
    EXPECT_EQ(selectedId(), 4);
    EXPECT_EQ(window->SelectedResource, 4);
}

// Entries follow the page's list order. D99 matches no resource and resource 3 is set inactive, so
// both are left out.
TEST_F(ResourcePickerTest, PageListsItsActiveResourcesInListOrder) {
    model.page(0, dayPlanPage("Mixed", "D5;D99;D1;D3;"));
    model.install();
    refdata::gResources[3].Active = refdata::kFalse;

    window->SelectedResource = 1;
    timeslot::Fill_ListResources(*window, -1, true, 0, false);
    EXPECT_EQ(entries(), (QStringList{"     all Ressourcen", "Berg", "Adler"}));
    EXPECT_EQ(selectedId(), 1);

    // Resource 3 is not listed, so another entry is taken. Without the "all" entry the first
    // resource is taken; with it, the choice is "all".
    window->SelectedResource = 3;
    timeslot::Fill_ListResources(*window, -1, false, 0, false);
    EXPECT_EQ(selectedId(), 5);  // none selected: the first
    EXPECT_EQ(window->SelectedResource, 5);

    window->SelectedResource = 3;
    timeslot::Fill_ListResources(*window, -1, true, 0, false);
    EXPECT_EQ(selectedId(), -1);
    EXPECT_EQ(window->SelectedResource, -1);
}

}  // namespace

/*
 * Tests the colour mixer dialog and the colour selector popup. Colours are packed as red +
 * 256·green + 65536·blue, and the text field shows them as RRGGBB. Value() stays -1 until OK or
 * Cancel is pressed: OK returns the mixed colour and turns black into 0x010101, while Cancel
 * returns -1. Each slider maps its top edge to 255 and its bottom edge to 0.
 */
#include "config/color_mixer.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "config/color_selector.h"
#include "core/texts.h"
#include "platform/ui/form_registry.h"
#include "refdata/reference_model.h"

namespace {

using config::FrmColorConfig;

TEST(ColorMixer, APresetSetsSlidersKnobsAndText) {
    FrmColorConfig mixer;
    // 255 + 32768 = 33023 gives red FF, green 80 and blue 00, which the text field shows as
    // "FF8000".
    mixer.setValue(255 + 256 * 128);  // RGB(255, 128, 0)
    EXPECT_EQ(mixer.txtRGB->text(), "FF8000");
    EXPECT_EQ(mixer.Value(), -1);
    // A knob sits at the top for 255, at the bottom for 0, and near the middle for 128, within 2
    // pixels.
    const QLabel* red = mixer.LabelColorSlider[0];
    EXPECT_EQ(mixer.ShapeSliderKnob[0]->y(), red->y());                  // top
    EXPECT_EQ(mixer.ShapeSliderKnob[2]->y(), red->y() + red->height());  // bottom
    EXPECT_NEAR(mixer.ShapeSliderKnob[1]->y(), red->y() + red->height() / 2, 2);
    // 10 is red only, so green and blue show as 00.
    mixer.setValue(10);
    EXPECT_EQ(mixer.txtRGB->text(), "0A0000");
    mixer.setValue(-1);  // ignored
    EXPECT_EQ(mixer.txtRGB->text(), "0A0000");
}

TEST(ColorMixer, DraggingASliderSetsItsChannel) {
    FrmColorConfig mixer;
    const int height = mixer.LabelColorSlider[0]->height();
    // Pressing at y = 0 gives the top value, 255; moving to the full height gives 0, and half the
    // height gives about 127.
    mixer.LabelColorSlider_MouseDown(0, 0);
    EXPECT_EQ(mixer.sliderValue(0), 255);
    mixer.LabelColorSlider_MouseMove(0, true, height);
    EXPECT_EQ(mixer.sliderValue(0), 0);
    mixer.LabelColorSlider_MouseMove(0, true, height / 2);
    EXPECT_NEAR(mixer.sliderValue(0), 127, 2);
    mixer.LabelColorSlider_MouseUp();
    mixer.LabelColorSlider_MouseMove(0, true, 0);  // no slider pressed: nothing
    EXPECT_NEAR(mixer.sliderValue(0), 127, 2);
}

TEST(ColorMixer, OkNeverGivesBlackAsZeroAndCancelGivesMinusOne) {
    FrmColorConfig mixer;
    // Black packs to 0; OK reports 0x010101 instead, so the result is never 0.
    mixer.setValue(0);
    mixer.cmdOK->click();
    EXPECT_EQ(mixer.Value(), 0x010101);
    mixer.setValue(0x123456);
    mixer.cmdCancel->click();
    EXPECT_EQ(mixer.Value(), -1);
    mixer.setValue(0x123456);
    mixer.cmdOK->click();
    EXPECT_EQ(mixer.Value(), 0x123456);
}

TEST(ColorMixer, APickFromTheChartPresetsTheMixer) {
    FrmColorConfig mixer;
    mixer.Picture1_Pick(16, 0);  // full red at the top, a third of the way across
    EXPECT_GT(mixer.sliderValue(0), 240);
    EXPECT_LT(mixer.sliderValue(2), 16);
    EXPECT_EQ(mixer.Value(), -1);
}

TEST(ColorSelector, LabelsFollowTheirIdsAndTheHeightTheLastOne) {
    core::InitGlobalTexts();
    refdata::resetReferenceData();
    // Entries 3 and 4 are empty; gColorMax makes 5 the last id.
    refdata::gColors = QStringList{"0", "FF", "FF00", "", "", "FF0000"};
    refdata::gColorMax = 5;
    config::FrmColorSelector popup;
    ASSERT_EQ(popup.lbColorSelector.size(), 6u);
    // An empty colour entry gets no label, but its slot stays in the list.
    EXPECT_EQ(popup.lbColorSelector[3], nullptr);
    // The first row ("no colour") as high as its text, the colour rows below it.
    const int first = popup.lbColorSelector[0]->height();
    const int row = popup.lbColorSelector[1]->height();
    EXPECT_GE(first, popup.lbColorSelector[0]->fontMetrics().height());
    EXPECT_EQ(popup.lbColorSelector[1]->y(), first);
    // Rows are placed by id, not by count: id 5 sits four rows below id 1 even though id 3 has no
    // label.
    EXPECT_EQ(popup.lbColorSelector[5]->y(), first + 4 * row);
    EXPECT_GE(popup.height(), first + 5 * row);
    EXPECT_TRUE(popup.lbColorSelector[0]->text().contains("no"));
    refdata::resetReferenceData();
}

}  // namespace

// The appointment's colour box: the colour pop-up opens beside it and its choice becomes
// the appointment's colour; closing the pop-up without a choice changes nothing.
#include <QLabel>
#include <QTest>

#include "config/color_selector.h"
#include "window_fixture.h"

namespace {

TEST_F(EditorWindowTest, ColourBoxTakesTheColourChosenInThePopUp) {
    editor::FrmTerminsuche& w = window();
    w.CreateTermin(QStringLiteral("10:00"), QString(), QStringLiteral("11.03.2026"), QString(), 1,
                   -1, 0, 0);
    ASSERT_TRUE(w.lbColor->isEnabled());
    const quint8 before = w.TerminColorId;

    QTest::mousePress(w.lbColor, Qt::LeftButton);
    config::FrmColorSelector& popup = config::frmColorSelector();
    ASSERT_TRUE(popup.isVisible());
    popup.hide();
    EXPECT_EQ(w.TerminColorId, before);

    int chosen = -1;
    for (int i = 1; i < static_cast<int>(popup.lbColorSelector.size()); ++i) {
        if (popup.lbColorSelector[static_cast<size_t>(i)] != nullptr && i != before) {
            chosen = i;
            break;
        }
    }
    ASSERT_GT(chosen, 0) << "the fixture's colour table has a colour";
    QTest::mousePress(w.lbColor, Qt::LeftButton);
    popup.lbColorSelector_Click(chosen);
    EXPECT_FALSE(popup.isVisible());
    EXPECT_EQ(w.TerminColorId, chosen);
    EXPECT_EQ(w.lbColor->property("Tag").toInt(), chosen);
}

}  // namespace

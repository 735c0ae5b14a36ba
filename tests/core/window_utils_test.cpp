/*
 * Exercises core's window helpers on real Qt widgets. Items are selected by stored value in combo
 * boxes and lists, and a window's text boxes are emptied. A line edit can be limited to digits,
 * and a control's screen position is turned into twips. Windows are restored and moved between
 * layers. Tests that read placement show the window and wait for it to be exposed before taking
 * coordinates.
 */
#include "core/window_utils.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The same values go into a combo box (as item data) and a list (under kItemDataRole), so both
// overloads follow one rule. The first row whose data equals the wanted value is chosen, else the
// default index when it is a valid row, else nothing.
TEST(SelectListItemByData, FirstMatchElseDefaultElseNothing) {
    struct Case {
        QList<int> data;
        qint64 wanted;
        int defaultIndex;
        int selected;
    };
    const Case cases[] = {
        {{-1, 4, 7, 4}, 4, 0, 1},  // the first of two matches
        {{-1, 4, 7}, 9, 0, 0},     // no match: the default
        {{-1, 4, 7}, 9, 2, 2},
        {{-1, 4, 7}, 9, 5, -1},  // a default outside the list selects nothing
        {{}, 4, 0, -1},          // an empty list stays without selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        QComboBox combo;
        QListWidget list;
        for (int value : c.data) {
            combo.addItem(QString::number(value), value);
            auto* item = new QListWidgetItem(QString::number(value), &list);
            item->setData(core::kItemDataRole, value);
        }
        // Starting with no selection lets a result of -1 prove the call chose nothing, rather than
        // leaving an earlier choice.
        combo.setCurrentIndex(-1);
        list.setCurrentRow(-1);
        core::SelectListItemByData(&combo, c.wanted, c.defaultIndex);
        core::SelectListItemByData(&list, c.wanted, c.defaultIndex);
        EXPECT_EQ(combo.currentIndex(), c.selected);
        EXPECT_EQ(list.currentRow(), c.selected);
    }
}

// Only QLineEdit and QPlainTextEdit children are emptied; the editable combo and the spin box keep
// their values. The single textChanged count shows that handlers connected to the box's change
// signal run once.
TEST(ClearTextBoxes, EmptiesTextBoxesOnlyAndRunsTheirChangeHandlers) {
    QWidget window;
    auto* name = new QLineEdit(QStringLiteral("Meier"), &window);
    auto* note = new QPlainTextEdit(QStringLiteral("note"), &window);
    auto* combo = new QComboBox(&window);
    combo->setEditable(true);
    combo->addItem(QStringLiteral("Berlin"));
    auto* spin = new QSpinBox(&window);
    spin->setValue(5);
    int changes = 0;
    QObject::connect(name, &QLineEdit::textChanged, [&] { ++changes; });

    core::ClearTextBoxes(&window);

    EXPECT_EQ(name->text(), QString());
    EXPECT_EQ(note->toPlainText(), QString());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Berlin"));
    EXPECT_EQ(spin->value(), 5);
    EXPECT_EQ(changes, 1);
}

TEST(SetNumericInput, TypedCharactersOtherThanDigitsAreRefused) {
    QLineEdit box;
    box.show();
    // With numeric input on, each typed letter, space and minus is refused, so "a1b2 3-" leaves
    // "123"; with it off, letters are taken again.
    core::SetNumericInput(&box, true);
    QTest::keyClicks(&box, QStringLiteral("a1b2 3-"));
    EXPECT_EQ(box.text(), QStringLiteral("123"));

    core::SetNumericInput(&box, false);
    QTest::keyClicks(&box, QStringLiteral("x"));
    EXPECT_EQ(box.text(), QStringLiteral("123x"));

    // a validator of the window's own is not removed
    QIntValidator own(0, 99);
    box.setValidator(&own);
    core::SetNumericInput(&box, false);
    EXPECT_EQ(box.validator(), &own);
}

TEST(SelectAllText, SelectsTheWholeText) {
    QLineEdit box(QStringLiteral("10:30"));
    core::SelectAllText(&box);
    EXPECT_EQ(box.selectedText(), QStringLiteral("10:30"));
}

// The expected twips are recomputed from the global pixel position at 1440 twips per inch over the
// screen's logical DPI, rounded. For example, 130 pixels at 96 DPI give 1950.
TEST(GetControlScreenPos, TwipsAtTheScreensLogicalResolution) {
    QWidget window;
    auto* box = new QLineEdit(&window);
    box->move(30, 20);
    window.move(100, 50);
    window.show();
    // Waits until the window is mapped, so mapToGlobal reflects where it really is.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint pixels = box->mapToGlobal(QPoint(0, 0));
    const double dpiX = box->screen()->logicalDotsPerInchX();
    const double dpiY = box->screen()->logicalDotsPerInchY();
    qint32 x = 0;
    qint32 y = 0;
    core::GetControlScreenPos(box, x, y);
    EXPECT_EQ(x, qRound(pixels.x() * 1440.0 / dpiX));
    EXPECT_EQ(y, qRound(pixels.y() * 1440.0 / dpiY));
    // TwipsPerPixelX is 1440 over the logical DPI, so multiplying by the DPI gives 1440 back.
    EXPECT_DOUBLE_EQ(core::TwipsPerPixelX(box) * dpiX, 1440.0);
}

// A hidden window is only shown, not maximised; a minimised one is shown and comes back maximised.
TEST(ShowFormRestored, ShowsAndMaximisesAMinimisedWindow) {
    QWidget window;
    core::ShowFormRestored(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMaximized());

    window.showMinimized();
    core::ShowFormRestored(&window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
}

// Changing window flags hides a shown Qt widget. The helper must leave a shown window visible and
// at the same geometry, and must not show one that was hidden.
TEST(SetWindowTopMost, TogglesTheLayerKeepingPlaceAndVisibility) {
    QWidget window;
    window.setGeometry(120, 80, 300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();

    core::SetWindowTopMost(&window, true);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), before);

    core::SetWindowTopMost(&window, false);
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isVisible());

    QWidget hidden;
    core::SetWindowTopMost(&hidden, true);
    EXPECT_FALSE(hidden.isVisible());
}

}  // namespace

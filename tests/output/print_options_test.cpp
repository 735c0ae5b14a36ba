/*
 * Tests the pure rules behind the print options dialog: clamping and rounding the copy count,
 * falling back from a stored mode that is out of range, and working out which modes, gaps setting
 * and mail option each view offers.
 */
#include "output/print_options.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintOptionsTest, CopyTextsAreKeptWithinOneToThirty) {
    // Only whole numbers are clamped into 1 to 30. An empty or non-numeric text becomes 1. Texts
    // such as "2.5" or "7x" are kept as typed.
    const std::pair<QString, QString> cases[] = {
        {"", "1"},    {"abc", "1"}, {"0", "1"},     {"-3", "1"},  {"35", "30"},
        {"30", "30"}, {"31", "30"}, {"2.5", "2.5"}, {"7x", "7x"}, {"1", "1"},
    };
    for (const auto& [typed, kept] : cases)
        EXPECT_EQ(output::ClampCopyText(typed), kept) << typed.toStdString();
}

TEST(PrintOptionsTest, CopyCountRoundsHalvesToEven) {
    // Halves round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(output::CopyCountOf("2.5"), 2);
    EXPECT_EQ(output::CopyCountOf("3.5"), 4);
    EXPECT_EQ(output::CopyCountOf("12"), 12);
}

TEST(PrintOptionsTest, AStoredModeOutsideTheOptionsFallsBackToTheDefault) {
    for (int mode : {0, 1, 2, 3})
        EXPECT_EQ(output::RestoredPrintMode(mode), mode);
    for (int mode : {-1, 4, 99})
        EXPECT_EQ(output::RestoredPrintMode(mode), 0);
}

TEST(PrintOptionsTest, EachViewOffersItsModes) {
    const std::array<bool, 4> fresh{true, true, true, true};
    struct Case {
        int tableMode;
        int saved;
        std::array<bool, 4> visible;
        int selected;
        bool gapsForced;
        bool mail;
    };
    // Table mode 0 forces gaps. Mode 1 hides option 1, offers mail and selects 3 in place of the
    // saved 0. Modes 15 and 16 hide options 1 and 3. Mode -1 shows only option 2. Mode 9 keeps the
    // saved choice.
    const Case cases[] = {
        {0, 1, {true, true, true, true}, 1, true, false},
        {1, 0, {true, false, true, true}, 3, false, true},
        {15, 3, {true, false, true, false}, 3, false, false},
        {16, 0, {true, false, true, false}, 0, false, false},
        {-1, 3, {false, false, true, false}, 2, false, false},
        {9, 2, {true, true, true, true}, 2, false, false},
    };
    for (const Case& c : cases) {
        // The second argument carries which options are already visible, so an option hidden by an
        // earlier view can stay hidden.
        const output::PrintOffer offer = output::OfferForView(c.tableMode, fresh, c.saved);
        EXPECT_EQ(offer.visible, c.visible) << c.tableMode;
        EXPECT_EQ(offer.selected, c.selected) << c.tableMode;
        EXPECT_EQ(offer.gapsForced, c.gapsForced) << c.tableMode;
        EXPECT_EQ(offer.mail, c.mail) << c.tableMode;
    }
    // After the appointment window hid option 1, a view other than the day plan keeps it
    // hidden and a saved mode 1 is not selectable.
    const output::PrintOffer later = output::OfferForView(9, {false, false, true, false}, 1);
    EXPECT_EQ(later.selected, 3);
    EXPECT_FALSE(later.visible[1]);
}

}  // namespace

#include "output/grid_picture_print.h"

#include <gtest/gtest.h>

#include "platform/print/print_surface.h"

namespace {

// A4 portrait in twips; the title ends at 600.
constexpr double kW = 11906;
constexpr double kH = 16838;
constexpr double kTop = 600;

TEST(GridPicturePlacementTest, KeepsProportionsAtNinetyTwoPercentOfTheWidth) {
    const double w = std::nearbyint(0.92 * (kW - 500));
    // Scaled to 60 % of the page height: drawn unchanged.
    const double h60 = 0.6 * kH;
    const QRectF r = output::GridPicturePlacement(kW, kH, -500, kTop, QSizeF(w, h60));
    EXPECT_EQ(r.topLeft(), QPointF(0, kTop));
    EXPECT_EQ(r.width(), w);
    EXPECT_NEAR(r.height(), h60, 1);
}

TEST(GridPicturePlacementTest, TallPicturesFillNinetyFivePercentOfTheRoomBelowTheTitle) {
    const double w = std::nearbyint(0.92 * (kW - 500));
    const double room = std::nearbyint(0.95 * (kH - kTop));
    // Reaching below the page: cut to 95 % of the room.
    EXPECT_EQ(output::GridPicturePlacement(kW, kH, -500, kTop, QSizeF(100, 300)).height(), room);
    // 70 % of the page and fitting: stretched to the same.
    const QRectF r = output::GridPicturePlacement(kW, kH, -500, kTop, QSizeF(w, 0.7 * kH));
    EXPECT_EQ(r.height(), room);
    EXPECT_EQ(r.width(), w);
    // No picture: nowhere.
    EXPECT_TRUE(output::GridPicturePlacement(kW, kH, -500, kTop, QSizeF()).isEmpty());
}

TEST(GridPicturePlacementTest, OrientationFollowsTheChoiceOrThePicture) {
    EXPECT_EQ(output::GridPictureOrientation(0, QSizeF(100, 100)), print::kPortrait);
    EXPECT_EQ(output::GridPictureOrientation(0, QSizeF(101, 100)), print::kLandscape);
    EXPECT_EQ(output::GridPictureOrientation(1, QSizeF(300, 100)), print::kPortrait);
    EXPECT_EQ(output::GridPictureOrientation(2, QSizeF(100, 300)), print::kLandscape);
    EXPECT_EQ(output::GridPictureOrientation(7, QSizeF(100, 300)), 0);
}

}  // namespace

#include "output/grid_picture_print.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/print/print_surface.h"
#include "platform/print/recording_surface.h"

namespace {

// A page of w by h twips with `margin` unprintable at each edge.
class MarginSurface : public print::PrintSurface {
  public:
    MarginSurface(double w, double h, double margin) : w_(w), h_(h), margin_(margin) {}
    double width() const override { return w_; }
    double height() const override { return h_; }
    double scaleWidth() const override { return w_ - 2 * margin_; }
    double scaleHeight() const override { return h_ - 2 * margin_; }

  protected:
    double lineHeight() const override { return 240; }
    double measure(const QString& line) const override { return 100.0 * line.size(); }
    void paintText(double, double, const QString&) override {}
    void paintPicture(const print::PrintPicture&, const QRectF&) override {}
    void paintBox(const QRectF&, const QColor&) override {}

  private:
    double w_, h_, margin_;
};

// The title ends at 600; the origin lies 500 twips in from the drawable area's corner.
constexpr double kTop = 600;

print::RecordingSurface a4() {
    print::RecordingSurface s = print::RecordingSurface::printer();
    s.scaleLeft = -500;
    s.scaleTop = -500;
    return s;
}

TEST(GridPicturePlacementTest, KeepsProportionsAtNinetyTwoPercentOfTheWidth) {
    const print::RecordingSurface s = a4();
    const double w = std::nearbyint(0.92 * (s.width() - 500));
    // Scaled to 60 % of the page height: drawn unchanged.
    const double h60 = 0.6 * s.height();
    const QRectF r = output::GridPicturePlacement(s, kTop, QSizeF(w, h60));
    EXPECT_EQ(r.topLeft(), QPointF(0, kTop));
    EXPECT_EQ(r.width(), w);
    EXPECT_NEAR(r.height(), h60, 1);
}

TEST(GridPicturePlacementTest, TallPicturesFillNinetyFivePercentOfTheRoomAboveTheMargin) {
    const print::RecordingSurface s = a4();
    const double w = std::nearbyint(0.92 * (s.width() - 500));
    // The room ends at the drawable area's bottom, not at the page's edge.
    const double bottom = s.scaleHeight() - 500;
    const double room = std::nearbyint(0.95 * (bottom - kTop));
    // Reaching below the drawable area: cut to 95 % of the room.
    EXPECT_EQ(output::GridPicturePlacement(s, kTop, QSizeF(100, 300)).height(), room);
    // 70 % of the page and fitting: stretched to the same.
    const QRectF r = output::GridPicturePlacement(s, kTop, QSizeF(w, 0.7 * s.height()));
    EXPECT_EQ(r.height(), room);
    EXPECT_EQ(r.width(), w);
    // No picture: nowhere.
    EXPECT_TRUE(output::GridPicturePlacement(s, kTop, QSizeF()).isEmpty());
}

// A printer with half an inch unprintable at each edge of a Letter page: 92 % of the page
// would reach into the right margin; the picture ends at the drawable area.
TEST(GridPicturePlacementTest, WideMarginsNarrowThePicture) {
    MarginSurface s(12240, 15840, 720);
    s.scaleLeft = -500;
    s.scaleTop = -500;
    const QRectF r = output::GridPicturePlacement(s, kTop, QSizeF(100, 300));
    EXPECT_EQ(r.right(), s.scaleWidth() - 500);
    EXPECT_EQ(r.height(), std::nearbyint(0.95 * (s.scaleHeight() - 500 - kTop)));
    EXPECT_LE(r.bottom(), s.scaleHeight() - 500);
}

TEST(GridPicturePlacementTest, OrientationFollowsTheChoiceOrThePicture) {
    EXPECT_EQ(output::GridPictureOrientation(0, QSizeF(100, 100)), print::kPortrait);
    EXPECT_EQ(output::GridPictureOrientation(0, QSizeF(101, 100)), print::kLandscape);
    EXPECT_EQ(output::GridPictureOrientation(1, QSizeF(300, 100)), print::kPortrait);
    EXPECT_EQ(output::GridPictureOrientation(2, QSizeF(100, 300)), print::kLandscape);
    EXPECT_EQ(output::GridPictureOrientation(7, QSizeF(100, 300)), 0);
}

}  // namespace

/*
 * Builds pictures of a grid that ignore scrolling: its size in screen pixels and in hundredths of
 * a millimetre, the whole grid painted scaled into any target rectangle, and images of the whole
 * grid or of one block of cells. Every path ends in paintGridRegion with a region whose origin is
 * (0, 0) and which covers the wanted rows and columns. The image functions fill the grid's back
 * colour first, so pixels that no cell covers show it. paintGridPicture saves and restores the
 * painter, so the caller's transform survives.
 */
#include "platform/ui/grid_picture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "platform/ui/grid_color.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_painter.h"
#include "platform/vb/vb_error.h"

namespace ui {

namespace {

constexpr double kHimetricPerInch = 2540.0;
constexpr double kTwipsPerInch = 1440.0;

}  // namespace

QSize gridPictureSize(const GridModel& model) {
    return QSize(model.totalWidthPx(), model.totalHeightPx());
}

QSizeF gridPictureSizeHimetric(const GridModel& model) {
    const QSize size = gridPictureSize(model);
    // Pixels become inches through twips (1440 per inch), then hundredths of a millimetre (2540
    // per inch); for example 960 px at 15 twips per pixel is 14400 twips, 10 inches, 25400 units.
    return QSizeF(size.width() * model.twipsPerPixelX() * kHimetricPerInch / kTwipsPerInch,
                  size.height() * model.twipsPerPixelY() * kHimetricPerInch / kTwipsPerInch);
}

void paintGridPicture(const GridModel& model, QPainter& painter, const QRectF& target) {
    const QSize size = gridPictureSize(model);
    if (size.isEmpty() || target.isEmpty()) {
        return;
    }
    painter.save();
    painter.translate(target.topLeft());
    // One screen pixel of the picture becomes target/size device units; for example an 800 px wide
    // grid drawn into a 4800 dot wide target is scaled by 6.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    const GridPaintRegion whole{
        0, model.rows() - 1, 0, model.cols() - 1, QPoint(0, 0), QRect(QPoint(0, 0), size)};
    // The texts keep the size the screen gives them within their cells, whatever the
    // resolution of the device the picture is scaled onto (a printer has many more dots).
    GridPaintOptions options;
    // With 15 twips per pixel this gives 1440 / 15 = 96 dots per inch.
    options.fontDpi = kTwipsPerInch / model.twipsPerPixelY();
    paintGridRegion(painter, model, whole, options);
    painter.restore();
}

QImage gridPictureImage(const GridModel& model, double scale) {
    const QSize size = gridPictureSize(model);
    // The negated comparison also turns away a NaN scale, which a plain scale <= 0.0 test would
    // let through.
    if (size.isEmpty() || !(scale > 0.0)) {
        return QImage();
    }
    // Rounded sizes never drop below one pixel; for example a 3 px wide grid at scale 0.1 rounds
    // to 0 and is raised to 1.
    QImage image(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                 std::max(1, static_cast<int>(std::lround(size.height() * scale))),
                 QImage::Format_RGB32);
    // A freshly built QImage holds undefined pixels, so it is filled before any cell is painted.
    image.fill(colorFromVb(model.backColorBkg()));
    QPainter painter(&image);
    paintGridPicture(model, painter, QRectF(0, 0, image.width(), image.height()));
    return image;
}

QImage gridBlockImage(const GridModel& model, const GridBlock& block) {
    // The block must lie inside the grid with top <= bottom and left <= right; any other block
    // raises the "Subscript out of range" error.
    if (block.top < 0 || block.left < 0 || block.top > block.bottom || block.left > block.right ||
        block.bottom >= model.rows() || block.right >= model.cols()) {
        throw vb::VbError(381, QStringLiteral("Subscript out of range"));
    }
    // The width runs from the left edge of the block's first column to the left edge of the column
    // after its last one, so it includes every column of the block; when they all have zero width,
    // a null image comes back.
    const int width = model.colLeftPx(block.right + 1) - model.colLeftPx(block.left);
    const int height = model.rowTopPx(block.bottom + 1) - model.rowTopPx(block.top);
    if (width <= 0 || height <= 0) {
        return QImage();
    }
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colorFromVb(model.backColorBkg()));
    QPainter painter(&image);
    const GridPaintRegion region{block.top,   block.bottom, block.left,
                                 block.right, QPoint(0, 0), QRect(0, 0, width, height)};
    // Default options: no selection, no focus frame, and fonts at the device's own resolution,
    // which here is the screen-sized image.
    paintGridRegion(painter, model, region, GridPaintOptions());
    return image;
}

}  // namespace ui

/*
 * Backs the preview with a white RGB32 image sized from the picture's twips at the given
 * resolution. The painter is made on the first drawing and ended before the image is read or
 * cleared, so the image returned holds all drawing done so far.
 */
#include "platform/print/picture_surface.h"

#include <cmath>

namespace print {

// At 96 dpi: 4215 * 96 / 1440 = 281 pixels wide and 5055 * 96 / 1440 = 337 high.
PictureSurface::PictureSurface(int dpi)
    : image_(static_cast<int>(std::lround(kWidthTwips * dpi / 1440.0)),
             static_cast<int>(std::lround(kHeightTwips * dpi / 1440.0)), QImage::Format_RGB32) {
    // 96 / 0.0254 ≈ 3779.5, rounded to 3780; this is the resolution the image reports to scale().
    const int dotsPerMetre = static_cast<int>(std::lround(dpi / 0.0254));
    image_.setDotsPerMeterX(dotsPerMetre);
    image_.setDotsPerMeterY(dotsPerMetre);
    image_.fill(Qt::white);
}

PictureSurface::~PictureSurface() {
    painter_.reset();
}

void PictureSurface::clear() {
    painter_.reset();
    image_.fill(Qt::white);
    scaleLeft = scaleTop = currentX = currentY = 0;
}

QImage PictureSurface::image() {
    // Ending the painter completes its drawing; the next painter() call starts a new one on the
    // same image, so drawing continues on top.
    painter_.reset();
    return image_;
}

QPainter& PictureSurface::painter() {
    if (!painter_) {
        painter_ = std::make_unique<QPainter>(&image_);
        painter_->setRenderHint(QPainter::Antialiasing);
        painter_->setRenderHint(QPainter::TextAntialiasing);
    }
    return *painter_;
}

}  // namespace print

#pragma once

#include <QImage>
#include <QPainter>
#include <memory>

#include "platform/print/painter_surface.h"

// The preview picture of the print dialog as a print surface: a white picture of 4215 by
// 5055 twips at the screen's resolution, which keeps its drawing until it is cleared.
// Printer-only members raise PrintError.
namespace print {

class PictureSurface : public PainterSurface {
  public:
    static constexpr double kWidthTwips = 4215;
    static constexpr double kHeightTwips = 5055;

    // dpi: the picture's resolution (the screen's by default).
    explicit PictureSurface(int dpi = 96);
    ~PictureSurface() override;

    // White again, print position and offsets at 0.
    void clear();
    // The picture as drawn so far.
    QImage image();

    double width() const override { return kWidthTwips; }
    double height() const override { return kHeightTwips; }
    double scaleWidth() const override { return kWidthTwips; }
    double scaleHeight() const override { return kHeightTwips; }

  protected:
    QPaintDevice& device() override { return image_; }
    const QPaintDevice& device() const override { return image_; }
    QPainter& painter() override;

  private:
    QImage image_;
    std::unique_ptr<QPainter> painter_;
};

}  // namespace print

#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <optional>

#include "platform/print/print_surface.h"

class QPaintDevice;

// A print surface that draws with a QPainter on a paint device: the preview picture and
// the printer. Twips become device pixels at the device's resolution.
namespace print {

class PainterSurface : public PrintSurface {
  protected:
    // The device that fonts are measured on and its resolution in dots per inch.
    virtual QPaintDevice& device() = 0;
    virtual const QPaintDevice& device() const = 0;
    // The painter drawing on the device, started when needed (a printer may fail to start).
    virtual QPainter& painter() = 0;

    double lineHeight() const override;
    double measure(const QString& line) const override;
    void paintText(double x, double y, const QString& text) override;
    void paintPicture(const PrintPicture& picture, const QRectF& rect) override;
    void paintBox(const QRectF& rect, const QColor& colour) override;

    // Device pixels per twip.
    double scale() const;
    QRectF toDevice(const QRectF& rect) const;

  private:
    QFont currentFont() const;
    const QFontMetricsF& metrics() const;

    mutable std::optional<QFontMetricsF> metrics_;
    mutable QFont metricsFont_;
};

}  // namespace print

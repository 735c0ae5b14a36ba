/*
 * Draws PrintSurface's text, pictures and boxes with a QPainter, turning twips into device pixels
 * with the device's vertical logical resolution and dividing measurements by the same factor back
 * into twips. Font metrics are cached for the current font and rebuilt only when the font changes.
 */
#include "platform/print/painter_surface.h"

#include <QPaintDevice>
#include <QPainter>

namespace print {

double PainterSurface::scale() const {
    // At 600 dpi a twip is 600 / 1440 ≈ 0.417 pixels, so 1440 twips (an inch) become 600 pixels;
    // the vertical resolution serves both axes.
    return device().logicalDpiY() / 1440.0;
}

QRectF PainterSurface::toDevice(const QRectF& rect) const {
    const double k = scale();
    return QRectF(rect.x() * k, rect.y() * k, rect.width() * k, rect.height() * k);
}

QFont PainterSurface::currentFont() const {
    QFont font(fontName());
    font.setPointSizeF(fontSize());
    font.setBold(fontBold());
    font.setItalic(fontItalic());
    return font;
}

const QFontMetricsF& PainterSurface::metrics() const {
    const QFont font = currentFont();
    // The cache lives in mutable members so const measuring can fill it; name, size, bold and
    // italic all count in the comparison.
    if (!metrics_ || !(font == metricsFont_)) {
        metrics_.emplace(font, &device());
        metricsFont_ = font;
    }
    return *metrics_;
}

double PainterSurface::lineHeight() const {
    return metrics().height() / scale();
}

double PainterSurface::measure(const QString& line) const {
    return metrics().horizontalAdvance(line) / scale();
}

void PainterSurface::paintText(double x, double y, const QString& text) {
    QPainter& p = painter();
    // The font is made for the device so its point size maps at the device's resolution, matching
    // the metrics.
    p.setFont(QFont(currentFont(), &device()));
    p.setPen(Qt::black);
    // y is the top of the line; adding the ascent gives the baseline at which QPainter draws text.
    p.drawText(QPointF(x * scale(), y * scale() + metrics().ascent()), text);
}

void PainterSurface::paintPicture(const PrintPicture& picture, const QRectF& rect) {
    if (!picture.paint)
        throw PrintError(QStringLiteral("No picture to print"));
    QPainter& p = painter();
    // Saving and restoring keeps the picture's pen, brush and transform changes from reaching
    // later drawing.
    p.save();
    picture.paint(p, toDevice(rect));
    p.restore();
}

void PainterSurface::paintBox(const QRectF& rect, const QColor& colour) {
    QPainter& p = painter();
    const QRectF r = toDevice(rect);
    p.fillRect(r, colour);
    p.setPen(Qt::black);
    p.drawRect(r);
}

}  // namespace print

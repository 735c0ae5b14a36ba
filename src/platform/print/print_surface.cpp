/*
 * Holds the font and print position shared by every surface and turns print, drawBox and
 * drawPicture into the subclass's paint calls in drawable-area coordinates, by subtracting
 * scaleLeft and scaleTop. Text is split into lines and each line into TAB pieces; a page break
 * happens only where pages() is true. The printer-only members raise PrintError unless a subclass
 * replaces them.
 */
#include "platform/print/print_surface.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace print {

PrintError::PrintError(const QString& text) : std::runtime_error(text.toStdString()) {}

PrintSurface::~PrintSurface() = default;

void PrintSurface::newFont(const QString& name) {
    fontName_ = name;
    bold_ = false;
    italic_ = false;
}

void PrintSurface::setFontSize(double points) {
    // Zero or negative sizes are ignored and the size stays.
    if (points > 0)
        fontSize_ = points;
}

void PrintSurface::print(const QString& text, bool lineEnd) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // Splitting yields one more line than there are breaks: "a\n" with lineEnd gives "a" and "",
    // and both advance a line; without lineEnd the position ends at the start of the next line.
    const QStringList lines = text.split(breaks);
    for (int i = 0; i < lines.size(); ++i) {
        printLine(lines[i]);
        const bool last = i == lines.size() - 1;
        if (!last || lineEnd) {
            currentX = 0;
            currentY += lineHeight();
        }
    }
}

void PrintSurface::printLine(const QString& line) {
    // The break needs currentY > 0, so a line at the top of a page is printed even when it is
    // taller than the area; after the break the position is 0, not scaleTop.
    if (pages() && currentY > 0 && currentY - scaleTop + lineHeight() > scaleHeight()) {
        newPage();
        currentY = 0;
    }
    const QStringList pieces = line.split(QLatin1Char('\t'));
    for (int i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            currentX = (std::floor(currentX / kTabStop) + 1) * kTabStop;
        // Empty pieces, as between two TABs, only move the position.
        if (!pieces[i].isEmpty()) {
            paintText(currentX - scaleLeft, currentY - scaleTop, pieces[i]);
            currentX += measure(pieces[i]);
        }
    }
}

double PrintSurface::textHeight(const QString& text) const {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    // Counts lines as print does: "a\nb" is two lines, "" is one.
    return lineHeight() * text.split(breaks).size();
}

double PrintSurface::textWidth(const QString& text) const {
    return measure(text);
}

void PrintSurface::drawPicture(const PrintPicture& picture, const QRectF& rect) {
    paintPicture(picture, rect.translated(-scaleLeft, -scaleTop));
}

void PrintSurface::drawBox(double w, double h, qint32 colour) {
    paintBox(QRectF(currentX - scaleLeft, currentY - scaleTop, w, h), colourOf(colour));
}

namespace {
[[noreturn]] void printerOnly(const char* member) {
    throw PrintError(
        QStringLiteral("%1 is available on a printer only").arg(QLatin1String(member)));
}
}  // namespace

void PrintSurface::newPage() {
    printerOnly("NewPage");
}
void PrintSurface::endDoc() {
    printerOnly("EndDoc");
}
int PrintSurface::copies() const {
    printerOnly("Copies");
}
void PrintSurface::setCopies(int) {
    printerOnly("Copies");
}
int PrintSurface::orientation() const {
    printerOnly("Orientation");
}
void PrintSurface::setOrientation(int) {
    printerOnly("Orientation");
}

QColor colourOf(qint32 value) {
    // 0x0000FF gives red 255; the top byte is ignored.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

}  // namespace print

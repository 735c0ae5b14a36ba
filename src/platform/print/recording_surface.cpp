/*
 * Records each drawing and page step as an Item carrying the page number and font state, with
 * fixed metrics instead of a device. printer() imitates an A4 page with margins on all sides,
 * preview() the picture without margins; on the preview the printer-only members call the base
 * members, which raise PrintError. texts() and lines() read the record back for checks.
 */
#include "platform/print/recording_surface.h"

#include <cmath>

namespace print {

RecordingSurface::RecordingSurface(bool printer, double w, double h, double margin)
    : printer_(printer), w_(w), h_(h), margin_(margin) {}

RecordingSurface RecordingSurface::printer() {
    // 11906 by 16838 twips is A4; 283 twips matches the margins of the PDF layout in
    // PrinterSurface.
    return RecordingSurface(true, 11906, 16838, 283);
}

RecordingSurface RecordingSurface::preview() {
    return RecordingSurface(false, 4215, 5055, 0);
}

double RecordingSurface::width() const {
    // Landscape swaps width and height at once, not at the next page.
    return orientation_ == kLandscape ? h_ : w_;
}

double RecordingSurface::height() const {
    return orientation_ == kLandscape ? w_ : h_;
}

double RecordingSurface::scaleWidth() const {
    return width() - 2 * margin_;
}

double RecordingSurface::scaleHeight() const {
    return height() - 2 * margin_;
}

RecordingSurface::Item RecordingSurface::item(Kind kind, const QRectF& rect) const {
    Item it;
    it.kind = kind;
    it.page = page_;
    it.rect = rect;
    it.fontName = fontName();
    it.fontSize = fontSize();
    it.bold = fontBold();
    it.italic = fontItalic();
    return it;
}

double RecordingSurface::lineHeight() const {
    // A 10-point font gives 240 twips per line.
    return fontSize() * 24;
}

double RecordingSurface::measure(const QString& line) const {
    // A 10-point "abc" is 300 twips; size() counts UTF-16 units, not glyphs.
    return fontSize() * 10 * line.size();
}

void RecordingSurface::paintText(double x, double y, const QString& text) {
    Item it = item(Kind::Text, QRectF(x, y, measure(text), lineHeight()));
    it.text = text;
    items_.push_back(it);
}

void RecordingSurface::paintPicture(const PrintPicture&, const QRectF& rect) {
    items_.push_back(item(Kind::Picture, rect));
}

void RecordingSurface::paintBox(const QRectF& rect, const QColor& colour) {
    Item it = item(Kind::Box, rect);
    it.colour = colour;
    items_.push_back(it);
}

void RecordingSurface::newPage() {
    // On the preview the base member raises, so nothing is recorded and the page stays.
    if (!printer_)
        PrintSurface::newPage();
    items_.push_back(item(Kind::NewPage, {}));
    ++page_;
}

void RecordingSurface::endDoc() {
    if (!printer_)
        PrintSurface::endDoc();
    // A non-empty endDocError_ raises before EndDoc is recorded, leaving ended_ false.
    if (!endDocError_.isEmpty())
        throw PrintError(endDocError_);
    items_.push_back(item(Kind::EndDoc, {}));
    ended_ = true;
}

int RecordingSurface::copies() const {
    return printer_ ? copies_ : PrintSurface::copies();
}

void RecordingSurface::setCopies(int count) {
    if (!printer_)
        PrintSurface::setCopies(count);
    // Stored as given, without PrinterSurface's 1 to 999 bounds.
    copies_ = count;
}

int RecordingSurface::orientation() const {
    return printer_ ? orientation_ : PrintSurface::orientation();
}

void RecordingSurface::setOrientation(int code) {
    if (!printer_)
        PrintSurface::setOrientation(code);
    if (code == kPortrait || code == kLandscape)
        orientation_ = code;
}

QStringList RecordingSurface::texts(int page) const {
    QStringList out;
    for (const Item& it : items_) {
        // A negative page selects every page.
        if (it.kind == Kind::Text && (page < 0 || it.page == page))
            out << it.text;
    }
    return out;
}

QStringList RecordingSurface::lines(int page) const {
    QStringList out;
    const Item* last = nullptr;
    for (const Item& it : items_) {
        if (it.kind != Kind::Text || (page >= 0 && it.page != page))
            continue;
        // Pieces on the same page and top, such as the TAB pieces of one printed line, are joined
        // back with a TAB.
        if (last && it.page == last->page && it.rect.top() == last->rect.top()) {
            out.back() += QLatin1Char('\t') + it.text;
            continue;
        }
        // Lines printed empty between two texts of a page.
        if (last && it.page == last->page && last->rect.height() > 0) {
            // With the last text at top 0 and height 240 and this one at 720, round(720 / 240) - 1
            // = 2 empty lines go between; the previous text's height is the measure, so a font
            // change between lines changes the count.
            const long blanks =
                std::lround((it.rect.top() - last->rect.top()) / last->rect.height()) - 1;
            for (long i = 0; i < blanks; ++i)
                out << QString();
        }
        out << it.text;
        last = &it;
    }
    return out;
}

}  // namespace print

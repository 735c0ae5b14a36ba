#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <stdexcept>

class QPainter;

// The target of a printout as the printouts see it: a page (or the preview picture) on
// which text is printed line by line from a print position, with a font, an origin that
// can be moved by offsets, pictures and boxes, and, on a printer, pages, copies and the
// orientation. Every length is in twips (1440 per inch).
namespace print {

// A step of a printout that failed: a member the target does not have (a printer-only
// member on the preview), a printer that could not be started or a job that could not
// be sent. The printouts skip the step and go on; a failed end of the job is reported.
class PrintError : public std::runtime_error {
  public:
    explicit PrintError(const QString& text);
    QString text() const { return QString::fromStdString(what()); }
};

// A picture handed to a surface: its own size (hundredths of a millimetre; only the
// proportions count) and how it paints itself into a rectangle of a painter.
struct PrintPicture {
    QSizeF himetric;
    std::function<void(QPainter& painter, const QRectF& target)> paint;
};

// Portrait (1) and landscape (2), as the orientation codes of the printer.
inline constexpr int kPortrait = 1;
inline constexpr int kLandscape = 2;

class PrintSurface {
  public:
    virtual ~PrintSurface();

    // --- Font of the text printed from now on ----------------------------------------
    // A new font of that name, not bold and not italic; the size stays.
    void newFont(const QString& name);
    QString fontName() const { return fontName_; }
    double fontSize() const { return fontSize_; }
    void setFontSize(double points);
    bool fontBold() const { return bold_; }
    void setFontBold(bool on) { bold_ = on; }
    bool fontItalic() const { return italic_; }
    void setFontItalic(bool on) { italic_ = on; }

    // --- Coordinates and print position ------------------------------------------------
    // The coordinates of the drawable area's top-left corner: a negative value moves the
    // drawing origin right or down by that many twips.
    double scaleLeft = 0;
    double scaleTop = 0;
    double currentX = 0;
    double currentY = 0;

    // The size of the page (of the picture), unprintable margins included.
    virtual double width() const = 0;
    virtual double height() const = 0;
    // The width and height of the drawable area: the page less the printer's unprintable
    // margins.
    virtual double scaleWidth() const = 0;
    virtual double scaleHeight() const = 0;

    // --- Text -------------------------------------------------------------------------------
    // Prints text at the print position; each line break (CR LF, LF or CR) starts a new
    // line at the left. With lineEnd the position moves to the start of the next line,
    // otherwise it stays behind the text. A TAB moves on to the next tab stop (every
    // kTabStop twips from the left). On a paging target a line that would reach below
    // the drawable area goes to a new page, at the top (currentY 0).
    void print(const QString& text, bool lineEnd = true);
    // The height of a printed line of the current font (of all lines of text).
    double textHeight(const QString& text) const;
    double textWidth(const QString& text) const;
    static constexpr double kTabStop = 720;

    // --- Pictures and boxes -----------------------------------------------------------------
    // The picture scaled into the rectangle (in the surface's coordinates).
    void drawPicture(const PrintPicture& picture, const QRectF& rect);
    // A box w by h at the print position, filled with colour (RGB with red in the low byte).
    void drawBox(double w, double h, qint32 colour);

    // --- Printer-only members: the preview raises PrintError --------------------------------
    virtual void newPage();
    virtual void endDoc();
    virtual int copies() const;
    virtual void setCopies(int count);
    virtual int orientation() const;
    virtual void setOrientation(int code);
    virtual bool isPrinter() const { return false; }

  protected:
    // Text measuring of the current font; device drawing in twips from the drawable
    // area's top-left corner.
    virtual double lineHeight() const = 0;
    virtual double measure(const QString& line) const = 0;
    virtual void paintText(double x, double y, const QString& text) = 0;
    virtual void paintPicture(const PrintPicture& picture, const QRectF& rect) = 0;
    virtual void paintBox(const QRectF& rect, const QColor& colour) = 0;
    // Paging targets (printers) break pages themselves when a line runs past the bottom.
    virtual bool pages() const { return false; }

  private:
    void printLine(const QString& line);

    QString fontName_ = QStringLiteral("Arial");
    double fontSize_ = 10;
    bool bold_ = false;
    bool italic_ = false;
};

// The colour of a colour value with red in the low byte.
QColor colourOf(qint32 value);

}  // namespace print

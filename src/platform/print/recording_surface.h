#pragma once

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/print/print_surface.h"

// A print surface that draws nothing and records what a printout does, for tests: every
// text, picture and box with its place and font, every new page and the end of the job.
// Its text metrics are fixed, so that positions do not depend on installed fonts: a line
// is 24 twips per point of the font size high, a character 10 twips per point wide.
namespace print {

class RecordingSurface : public PrintSurface {
  public:
    enum class Kind { Text, Picture, Box, NewPage, EndDoc };
    struct Item {
        Kind kind = Kind::Text;
        int page = 0;  // counted from 0
        QRectF rect;   // twips from the drawable area's corner; texts: their line box
        QString text;  // texts only
        QString fontName;
        double fontSize = 0;
        bool bold = false;
        bool italic = false;
        QColor colour;  // boxes only
    };

    // A printer with an A4 page (11906 by 16838 twips, 283 twips unprintable on each side).
    static RecordingSurface printer();
    // The preview picture of the print dialog (4215 by 5055 twips).
    static RecordingSurface preview();

    const std::vector<Item>& items() const { return items_; }
    // The texts printed, in order; those of one page when page is 0 or more.
    QStringList texts(int page = -1) const;
    // The texts of each printed line (the pieces of one line joined by a TAB), in order,
    // with the empty lines between two texts of a page (not those after the last one).
    QStringList lines(int page = -1) const;
    int pageCount() const { return page_ + 1; }
    bool ended() const { return ended_; }
    // Makes the end of the job fail, as a printer that refuses the job.
    void failEndDoc(const QString& error) { endDocError_ = error; }

    double width() const override;
    double height() const override;
    double scaleWidth() const override;
    double scaleHeight() const override;

    void newPage() override;
    void endDoc() override;
    int copies() const override;
    void setCopies(int count) override;
    int orientation() const override;
    void setOrientation(int code) override;
    bool isPrinter() const override { return printer_; }

  protected:
    double lineHeight() const override;
    double measure(const QString& line) const override;
    void paintText(double x, double y, const QString& text) override;
    void paintPicture(const PrintPicture& picture, const QRectF& rect) override;
    void paintBox(const QRectF& rect, const QColor& colour) override;
    bool pages() const override { return printer_; }

  private:
    RecordingSurface(bool printer, double w, double h, double margin);
    Item item(Kind kind, const QRectF& rect) const;

    bool printer_;
    double w_, h_, margin_;
    int page_ = 0;
    int copies_ = 1;
    int orientation_ = kPortrait;
    bool ended_ = false;
    QString endDocError_;
    std::vector<Item> items_;
};

}  // namespace print

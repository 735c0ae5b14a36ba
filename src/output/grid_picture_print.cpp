/*
 * Prints the calendar grid as one scaled picture: PrintGridPicture sets orientation and font,
 * moves the origin 500 twips in, prints a blank line and the title, then places the picture below
 * the print position through GridPicturePlacement and ends the job. Each step runs through
 * PrintStep, so a failing one is skipped and the rest still run.
 */
#include "output/grid_picture_print.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "calendar/frm_terminliste.h"
#include "output/print_failure.h"
#include "platform/print/print_surface.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_picture.h"

namespace output {

namespace {
double roundHalfEven(double value) {
    // For example 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(value);  // the default rounding mode takes halves to even
}
}  // namespace

QRectF GridPicturePlacement(const print::PrintSurface& s, double top, const QSizeF& picture) {
    // An empty rectangle for a degenerate picture; PrintGridPicture turns it into an error that
    // its step swallows.
    if (picture.width() <= 0 || picture.height() <= 0)
        return {};
    // The drawable area's right and bottom edges where the picture is drawn.
    const double right = std::floor(s.scaleWidth() + s.scaleLeft);
    const double bottom = std::floor(s.scaleHeight() + s.scaleTop);
    // Example: width 11000 and scaleLeft -500 give round(0.92 × 10500) = 9660, unless the right
    // edge is nearer.
    const double w = std::min(roundHalfEven(0.92 * (s.width() + s.scaleLeft)), right);
    const float factor = static_cast<float>(w / picture.width());
    // The factor passes through float, so h may differ by a twip from an all-double calculation; a
    // 20000 × 10000 picture at w 9660 gives h 4830.
    double h = roundHalfEven(static_cast<double>(factor) * picture.height());
    if (h + top > bottom)
        h = roundHalfEven(0.95 * (bottom - top));
    // The test compares h with 67 % of bottom itself, not of the room below the title: bottom
    // 15000, top 1000, h 11000 gives 11000 > 10050, so h becomes round(0.95 × 14000) = 13300.
    if (h + top < bottom && h > 0.67 * bottom)
        h = roundHalfEven(0.95 * (bottom - top));
    return QRectF(0, top, w, h);
}

int GridPictureOrientation(int PaperOrientation, const QSizeF& picture) {
    switch (PaperOrientation) {
        case 0:
            return picture.width() > picture.height() ? print::kLandscape : print::kPortrait;
        case 1:
            return print::kPortrait;
        case 2:
            return print::kLandscape;
        default:
            // 0 tells the caller to leave the printer's orientation as it is.
            return 0;
    }
}

void PrintGridPicture(calendar::FrmTerminliste& w, print::PrintSurface& s, int PaperOrientation) {
    const ui::GridModel& grid = w.grid();
    const print::PrintPicture picture{ui::gridPictureSizeHimetric(grid),
                                      [&grid](QPainter& painter, const QRectF& target) {
                                          ui::paintGridPicture(grid, painter, target);
                                      }};
    if (s.isPrinter()) {
        const int orientation = GridPictureOrientation(PaperOrientation, picture.himetric);
        if (orientation != 0)
            PrintStep([&] { s.setOrientation(orientation); });
        s.setFontSize(10);
    } else {
        s.setFontSize(7);
    }
    // Both offsets are set after the font, and the blank line and title below start from this
    // shifted origin.
    s.scaleLeft = -500;
    s.scaleTop = -500;
    PrintStep([&] { s.print(QString()); });
    PrintStep([&] { s.print(w.PrintTitle); });
    // The picture's top is read after the title has moved currentY down, rounded to whole twips.
    const double top = roundHalfEven(s.currentY);
    PrintStep([&] {
        const QRectF place = GridPicturePlacement(s, top, picture.himetric);
        if (place.isEmpty())
            throw print::PrintError(QStringLiteral("The grid has no picture"));
        s.drawPicture(picture, place);
    });
    // On the preview this does nothing; on the printer a failing end is reported.
    EndPrintJob(s);
}

}  // namespace output

#pragma once

#include <QRectF>
#include <QSizeF>

namespace calendar {
class FrmTerminliste;
}
namespace print {
class PrintSurface;
}

// The whole calendar grid as one picture on one page.
namespace output {

// Where the grid picture goes on a surface, in its coordinates (moved by ScaleLeft and
// ScaleTop), below the title at `top`: 92 % of (page width + ScaleLeft) wide, but never
// past the drawable area's right edge, and as high as its proportions give. The bottom is
// the drawable area's (the page less the printer's unprintable margins), so that no row
// is cut: a picture reaching below it is made 95 % as high as the room between the title
// and it, and one filling more than 67 % of the height down to it is stretched to that.
// Lengths are rounded to whole twips, halves to even.
QRectF GridPicturePlacement(const print::PrintSurface& s, double top, const QSizeF& picture);

// The orientation for the grid picture: 1 portrait or 2 landscape for PaperOrientation 1
// and 2; for 0 landscape when the picture is wider than high, else portrait; 0 (leave it)
// for any other value.
int GridPictureOrientation(int PaperOrientation, const QSizeF& picture);

// Print mode 0: the title and the grid picture (the printer in the chosen orientation,
// font size 10; the preview in font size 7), 500 twips in from the corner; on the printer
// the job is ended and a failure reported.
void PrintGridPicture(calendar::FrmTerminliste& w, print::PrintSurface& s, int PaperOrientation);

}  // namespace output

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

// Where the grid picture goes on a surface of `pageWidth` by `pageHeight` twips whose
// ScaleLeft is `scaleLeft`, below the title at `top`: 92 % of (width + ScaleLeft) wide,
// as high as its proportions give; a picture reaching below the page is cut to 95 % of
// the room below the title, and one filling more than 67 % of the page is stretched to
// that. Lengths are rounded to whole twips, halves to even.
QRectF GridPicturePlacement(double pageWidth, double pageHeight, double scaleLeft, double top,
                            const QSizeF& picture);

// The orientation for the grid picture: 1 portrait or 2 landscape for PaperOrientation 1
// and 2; for 0 landscape when the picture is wider than high, else portrait; 0 (leave it)
// for any other value.
int GridPictureOrientation(int PaperOrientation, const QSizeF& picture);

// Print mode 0: the title and the grid picture (the printer in the chosen orientation,
// font size 10; the preview in font size 7), 500 twips in from the corner; on the printer
// the job is ended and a failure reported.
void PrintGridPicture(calendar::FrmTerminliste& w, print::PrintSurface& s, int PaperOrientation);

}  // namespace output

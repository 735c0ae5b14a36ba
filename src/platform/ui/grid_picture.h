#pragma once

#include <QImage>
#include <QRectF>
#include <QSize>
#include <QSizeF>

class QPainter;

namespace ui {

class GridModel;
struct GridBlock;

// The picture of a whole grid, every row and column whether scrolled into view or not, as
// printing and exports use it; the selection is not shown.

// Its size in pixels of the screen, and in hundredths of a millimetre (the unit in which
// printing compares its width and height).
QSize gridPictureSize(const GridModel& model);
QSizeF gridPictureSizeHimetric(const GridModel& model);

// Paints the picture scaled into target (for a printer, at the printer's resolution).
void paintGridPicture(const GridModel& model, QPainter& painter, const QRectF& target);

// The picture as an image, scale times its screen size; a null image for an empty grid.
QImage gridPictureImage(const GridModel& model, double scale = 1.0);

// A block of cells as they look, at screen size, as the picture of a drag.
QImage gridBlockImage(const GridModel& model, const GridBlock& block);

}  // namespace ui

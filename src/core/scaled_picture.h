#pragma once

#include <QSize>
#include <QString>

class QLabel;

namespace core {

// The size of a picture of natural size fitted into maxWidth x maxHeight with its aspect
// ratio kept: the full width when the picture is relatively wider than the box, else
// the full height. Smaller pictures are enlarged the same way.
QSize FitPictureSize(const QSize& natural, int maxWidth, int maxHeight);

// Loads the picture file into the image control and fits it into maxWidth x maxHeight
// (pixels of the window that holds it); its top-left corner stays. Nothing happens for
// an empty or missing file; a file that is no picture leaves the control as it was.
void LoadScaledPicture(const QString& file, QLabel* image, int maxWidth, int maxHeight);

}  // namespace core

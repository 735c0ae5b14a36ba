/*
 * Fits a picture size into a box with its aspect ratio kept, and loads a picture file into a label
 * at that size; an empty QSize from FitPictureSize leaves the label's size alone.
 */
#include "core/scaled_picture.h"

#include <QLabel>
#include <QPixmap>

#include "core/file_utils.h"

namespace core {

QSize FitPictureSize(const QSize& natural, int maxWidth, int maxHeight) {
    if (natural.width() <= 0 || natural.height() <= 0 || maxWidth <= 0 || maxHeight <= 0) {
        return QSize();
    }
    const double ratio = double(natural.width()) / natural.height();
    // The ratio comparison picks the side that limits: 400x200 (ratio 2) into 300x300 (ratio 1)
    // gives 300x150, and 200x400 gives 150x300.
    if (ratio > double(maxWidth) / maxHeight) {
        return QSize(maxWidth, qRound(maxWidth / ratio));
    }
    return QSize(qRound(maxHeight * ratio), maxHeight);
}

void LoadScaledPicture(const QString& file, QLabel* image, int maxWidth, int maxHeight) {
    if (!image || file.isEmpty() || !FileExists(file)) {
        return;
    }
    image->hide();
    const QPixmap picture(ToInternalSeparators(file));
    if (!picture.isNull()) {
        image->setScaledContents(true);
        image->setPixmap(picture);
        const QSize size = FitPictureSize(picture.size(), maxWidth, maxHeight);
        if (size.isValid()) {
            image->resize(size);
        }
    }
    image->show();
}

}  // namespace core

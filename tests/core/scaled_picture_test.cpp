/*
 * Checks how a picture is fitted to a box and shown in a label. FitPictureSize scales a natural
 * size by one factor until it meets the width or height limit, enlarging small pictures too.
 * LoadScaledPicture loads a file into a label, keeping the label's top-left corner and giving it
 * the fitted size. When the file is missing, not a picture, or no path is given, it leaves the
 * label's pixmap, geometry and visibility as they were.
 */
#include "core/scaled_picture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

namespace {

TEST(FitPictureSize, KeepsTheAspectRatio) {
    struct Case {
        QSize natural;
        int maxWidth;
        int maxHeight;
        QSize fitted;
    };
    // Worked case: 400x200 in 300x300 gives factors 300/400 = 0.75 and 300/200 = 1.5, and the
    // smaller one wins, so the result is 300x150; a zero width gives the null QSize.
    const Case cases[] = {
        {{400, 200}, 300, 300, {300, 150}},
        {{100, 400}, 300, 300, {75, 300}},
        {{50, 50}, 300, 200, {200, 200}},    // smaller pictures are enlarged
        {{300, 200}, 150, 100, {150, 100}},  // the same ratio takes the full height
        {{0, 10}, 300, 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.natural.width());
        EXPECT_EQ(core::FitPictureSize(c.natural, c.maxWidth, c.maxHeight), c.fitted);
    }
}

TEST(LoadScaledPicture, LoadsAndFitsOrLeavesTheControlAlone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("portrait.png"));
    QImage image(100, 400, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    const QString notPicture = dir.filePath(QStringLiteral("notes.jpg"));
    QFile text(notPicture);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();

    QWidget window;
    auto* label = new QLabel(&window);
    label->setGeometry(10, 20, 50, 50);
    window.show();

    // A 100x400 picture in 300x300 fits as 75x300. The label stays at (10,20) and is shown, and
    // its pixmap keeps the picture's own 100x400.
    core::LoadScaledPicture(picture, label, 300, 300);
    EXPECT_EQ(label->geometry(), QRect(10, 20, 75, 300));
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->pixmap().size(), QSize(100, 400));

    // Text saved under a picture's extension does not load, so the earlier pixmap and visibility
    // stay.
    core::LoadScaledPicture(notPicture, label, 200, 200);
    EXPECT_EQ(label->pixmap().size(), QSize(100, 400));
    EXPECT_TRUE(label->isVisible());

    // Hidden first, so the check below shows that a missing file and an empty path neither show
    // the label nor move it.
    label->hide();
    core::LoadScaledPicture(dir.filePath(QStringLiteral("missing.png")), label, 200, 200);
    core::LoadScaledPicture(QString(), label, 200, 200);
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(label->geometry(), QRect(10, 20, 75, 300));
}

}  // namespace

#include "platform/ui/elided_check_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

namespace {

// A caption that the box holds is shown as it is; a longer one is shown cut with an
// ellipsis inside the box, and pointing at the box tells the whole caption.
TEST(ElidedCheckBox, ShowsALongCaptionCutAndTellsItWholeOnPointing) {
    const struct {
        const char* caption;
        bool cut;
    } cases[] = {{"Blood sample", false},
                 {"Long-term blood pressure measurement with evaluation", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        QWidget window;
        ui::ElidedCheckBox box(QString::fromUtf8(c.caption), &window);
        box.setGeometry(10, 10, 170, 17);
        window.show();

        EXPECT_EQ(box.text(), QString::fromUtf8(c.caption));
        const QString shown = box.shownText();
        EXPECT_EQ(shown != box.text(), c.cut);
        QCheckBox plain(shown);
        plain.setFont(box.font());
        EXPECT_LE(plain.sizeHint().width(), box.width());

        QToolTip::hideText();
        QHelpEvent pointing(QEvent::ToolTip, QPoint(20, 5), box.mapToGlobal(QPoint(20, 5)));
        QApplication::sendEvent(&box, &pointing);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(),
                  c.cut ? box.text() : QString());
    }
}

}  // namespace

/*
 * Makes a word-wrapped label that reports its wrapped height through its size hint, which a status
 * bar reads, and mirrors the bar's message into one placed first among the bar's permanent
 * widgets.
 */
#include "platform/ui/status_text.h"

#include <QResizeEvent>
#include <QStatusBar>

namespace ui {

StatusText::StatusText(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize StatusText::sizeHint() const {
    // A hidden text counts too where the bar takes the height of its items.
    if (isHidden() || text().isEmpty())
        return {0, fontMetrics().height()};
    return {0, heightForWidth(width())};
}

QSize StatusText::minimumSizeHint() const {
    return sizeHint();
}

bool StatusText::hasHeightForWidth() const {
    return false;
}

void StatusText::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Only a change of width alters the wrapped height, so only then is the bar asked to lay the
    // text out again.
    if (event->size().width() != event->oldSize().width())
        updateGeometry();
}

StatusText* showMessagesWhole(QStatusBar* bar, int stretch) {
    auto* shown = new StatusText(bar);
    shown->setObjectName(QStringLiteral("lbStatusMessage"));
    shown->hide();
    bar->insertPermanentWidget(0, shown, stretch);
    QObject::connect(bar, &QStatusBar::messageChanged, shown, [shown](const QString& message) {
        shown->setText(message);
        shown->setVisible(!message.isEmpty());
    });
    return shown;
}

}  // namespace ui

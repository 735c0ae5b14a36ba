/*
 * Gives controls back and text colours and remembers each value as a dynamic property, so reads
 * return the value that was set, not one derived from the palette. Each setter writes the property
 * first, then converts the value to a QColor and applies it to every palette role the control
 * paints with.
 */
#include "editor/control_colors.h"

#include <QPalette>
#include <QVariant>
#include <QWidget>

#include "platform/ui/grid_color.h"

namespace editor {

namespace {

constexpr const char* kBackColor = "BackColor";
constexpr const char* kForeColor = "ForeColor";

// A null control, or one without the property, yields the fallback.
qint32 stored(const QWidget* control, const char* name, qint32 fallback) {
    const QVariant value = control != nullptr ? control->property(name) : QVariant();
    return value.isValid() ? value.toInt() : fallback;
}

}  // namespace

qint32 backColor(const QWidget* control) {
    return stored(control, kBackColor, ui::vbcolor::kButtonFace);
}

void setBackColor(QWidget* control, qint32 color) {
    if (control == nullptr) {
        return;
    }
    control->setProperty(kBackColor, color);
    const QColor background = ui::colorFromVb(color);
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Button, background);
    control->setPalette(palette);
    // Without auto-fill, the Window role is not painted behind the control.
    control->setAutoFillBackground(true);
}

qint32 foreColor(const QWidget* control) {
    return stored(control, kForeColor, ui::vbcolor::kWindowText);
}

void setForeColor(QWidget* control, qint32 color) {
    if (control == nullptr) {
        return;
    }
    control->setProperty(kForeColor, color);
    const QColor text = ui::colorFromVb(color);
    QPalette palette = control->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::ButtonText, text);
    control->setPalette(palette);
}

}  // namespace editor

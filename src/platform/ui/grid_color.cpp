#include "platform/ui/grid_color.h"

#include <QGuiApplication>
#include <QPalette>

namespace ui {

namespace {

// The palette colour that stands in for one entry of the desktop colour scheme.
QColor systemColor(int index) {
    const QPalette palette = QGuiApplication::palette();
    switch (index) {
        case 0:   // scroll bar
        case 3:   // inactive title bar
        case 10:  // active border
        case 11:  // inactive border
            return palette.color(QPalette::Mid);
        case 1:   // desktop
        case 12:  // application workspace
        case 16:  // button shadow
            return palette.color(QPalette::Dark);
        case 2:   // active title bar
        case 13:  // highlight
            return palette.color(QPalette::Highlight);
        case 4:  // menu bar
            return palette.color(QPalette::Window);
        case 5:  // window background
            return palette.color(QPalette::Base);
        case 6:   // window frame
        case 21:  // 3D dark shadow
            return palette.color(QPalette::Shadow);
        case 7:  // menu text
            return palette.color(QPalette::WindowText);
        case 8:  // window text
            return palette.color(QPalette::Text);
        case 9:   // title bar text
        case 14:  // highlight text
            return palette.color(QPalette::HighlightedText);
        case 15:  // button face
            return palette.color(QPalette::Button);
        case 17:  // grey text
            return palette.color(QPalette::Disabled, QPalette::Text);
        case 18:  // button text
            return palette.color(QPalette::ButtonText);
        case 19:  // inactive caption text
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case 20:  // 3D highlight
            return palette.color(QPalette::Light);
        case 22:  // 3D light
            return palette.color(QPalette::Midlight);
        case 23:  // tool tip text
            return palette.color(QPalette::ToolTipText);
        case 24:  // tool tip background
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::Button);
    }
}

}  // namespace

QColor colorFromVb(qint32 value) {
    if (isSystemColor(value)) {
        return systemColor(value & 0xFF);
    }
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

qint32 vbFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

}  // namespace ui

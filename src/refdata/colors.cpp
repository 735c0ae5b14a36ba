/*
 * Turns colour ids into colour values by reading the hexadecimal texts of gColors, checks ids,
 * rates brightness and paints a widget in a colour. The colour dialog creates its mixer window
 * through a factory held in a function-local static. setColorMixerFactory fills that factory and
 * SelectColorDialog uses it; until it is filled, the dialog returns -1.
 */
#include "refdata/colors.h"

#include <QColor>
#include <QPalette>
#include <QVariant>
#include <QWidget>
#include <cmath>

#include "core/texts.h"
#include "refdata/reference_model.h"

namespace refdata {

namespace {

std::function<std::unique_ptr<ColorMixer>()>& mixerFactory() {
    static std::function<std::unique_ptr<ColorMixer>()> factory;
    return factory;
}

int hexDigit(QChar c) {
    // ASCII hexadecimal digits only; any other character ends the colour text.
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

}  // namespace

qint32 colorTextValue(const QString& text) {
    quint32 value = 0;
    int digits = 0;
    for (const QChar c : text) {
        const int digit = hexDigit(c);
        if (digit < 0)
            break;
        // Leading zeros do not count towards the eight digits of a 32-bit number.
        if (digits > 0 || digit != 0)
            ++digits;
        if (digits > 8)
            return 0;  // beyond 32 bits: not a colour
        value = (value << 4) | static_cast<quint32>(digit);
    }
    // Eight digits from 80000000 on give a negative value, so "FFFFFFFF" gives -1.
    return static_cast<qint32>(value);
}

qint32 GetColorValue(int ColorId) {
    if (ColorId < 0 || ColorId >= gColors.size())
        return 0;
    return colorTextValue(gColors.at(ColorId));
}

bool IsValidColorID(int ColorId) {
    if (ColorId > gColorMax || ColorId <= 0)
        return false;
    // The value must be above 0, so id 0, an empty or unreadable text and a negative value all
    // fail.
    return GetColorValue(ColorId) > 0;
}

qint16 GetColorBrightness(qint32 RGB) {
    const quint32 bits = static_cast<quint32>(RGB);
    const double red = bits & 0xFFu;
    // Green and blue are divided in place rather than shifted down, which weights them
    // differently. White 0xFFFFFF gives 255 + 653 + 223 = 1131, which divided by 3 and floored is
    // 377; pure red 0xFF gives 85.
    const double green = std::nearbyint((bits & 0xFF00u) / 100.0);
    const double blue = std::nearbyint((bits & 0xFF0000u) / 75000.0);
    return static_cast<qint16>(std::floor((red + green + blue) / 3.0));
}

void ShowColorField(QWidget* Control, int ColorId) {
    if (Control == nullptr)
        return;
    QColor background(Qt::white);
    QString text;
    if (IsValidColorID(ColorId)) {
        const quint32 value = static_cast<quint32>(GetColorValue(ColorId));
        // The low byte is red, the next green, the third blue.
        background = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
        Control->setProperty("Tag", ColorId);
    } else {
        text = QStringLiteral(" ") + core::LoadText(313);
    }
    QPalette palette = Control->palette();
    // Window, Base and Button are all set, so labels, text fields and buttons show the colour.
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Button, background);
    Control->setPalette(palette);
    Control->setAutoFillBackground(true);
    Control->setProperty("text", text);
}

void setColorMixerFactory(std::function<std::unique_ptr<ColorMixer>()> factory) {
    mixerFactory() = std::move(factory);
}

qint32 SelectColorDialog(qint32 myColor) {
    if (!mixerFactory())
        return -1;
    // The mixer is destroyed when this function returns; its value is read while it still exists.
    std::unique_ptr<ColorMixer> mixer = mixerFactory()();
    if (!mixer)
        return -1;
    mixer->setValue(myColor);
    mixer->showModal();
    return mixer->value();
}

}  // namespace refdata

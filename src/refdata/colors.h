#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

class QWidget;

// Colours of the configuration. Resources, services, appointment types and appointments
// store colour ids into gColors, the colour table of Farben; each element is the
// hexadecimal text of a colour value in the Windows layout 0x00BBGGRR (so "FF0000" is
// blue and "FF" red). Black is stored as "010101", so that 0 stands for no colour.
namespace refdata {

// The colour value (0x00BBGGRR) of a colour id: the leading hexadecimal digits of its
// text as a 32-bit number (eight digits from 80000000 on are negative). 0 for an id
// outside gColors or a text that does not begin with a hexadecimal digit.
qint32 GetColorValue(int ColorId);
// The colour value of a colour text, read as GetColorValue reads the elements of gColors.
qint32 colorTextValue(const QString& text);

// True when the id lies from 1 to gColorMax and its colour value is above 0.
bool IsValidColorID(int ColorId);

// How bright a colour value is, from 0 (black) to 377 (white); below 150 counts as dark.
qint16 GetColorBrightness(qint32 RGB);

// Shows a colour id in a label or text field: a valid id becomes the background, the
// text is emptied and the control's "Tag" property becomes the id; any other id gives a
// white background and the text " no" (text 313) and leaves the Tag as it was.
void ShowColorField(QWidget* Control, int ColorId);

// The colour mixer window as the colour dialog drives it.
class ColorMixer {
  public:
    virtual ~ColorMixer() = default;
    // Presets the mixer with a colour value and sets the result to -1; a negative value
    // changes nothing.
    virtual void setValue(qint32 myColor) = 0;
    // The mixed colour after OK (black as 0x010101), -1 after Cancel.
    virtual qint32 value() const = 0;
    // Shows the mixer modally until OK or Cancel hides it.
    virtual void showModal() = 0;
};

// Installs what creates the colour mixer window; nullptr removes it.
void setColorMixerFactory(std::function<std::unique_ptr<ColorMixer>()> factory);

// Lets the user mix a colour starting from myColor; returns the colour value chosen, or
// -1 when the user cancels (or no mixer window is installed).
qint32 SelectColorDialog(qint32 myColor);

}  // namespace refdata

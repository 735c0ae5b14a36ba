#pragma once

#include <QDialog>
#include <QtGlobal>
#include <array>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

// The colour mixer: three slider bars for red, green and blue and a colour chart. It is
// driven through refdata::SelectColorDialog, which presets it, shows it modally and reads
// the result: the mixed colour after OK (never 0: black is 0x010101), -1 after Cancel.
namespace config {

class FrmColorConfig : public QDialog {
    Q_OBJECT

  public:
    explicit FrmColorConfig(QWidget* parent = nullptr);

    QLineEdit* txtRGB = nullptr;
    std::array<QLabel*, 3> LabelColorSlider{};
    std::array<QFrame*, 3> ShapeSliderKnob{};
    QLabel* Picture1 = nullptr;
    QFrame* ShapeColorDisplay = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    qint32 Value() const { return mValue; }
    // Presets the mixer; a negative colour changes nothing.
    void setValue(qint32 myColor);

    // The channel value (0 to 255) of a slider bar.
    int sliderValue(int Index) const;
    void SetColorSlider(int Index, int Value);
    void ShowRGBText();

    // Mouse on a slider bar, Y in pixels from the bar's top.
    void LabelColorSlider_MouseDown(int Index, int Y);
    void LabelColorSlider_MouseMove(int Index, bool buttonDown, int Y);
    void LabelColorSlider_MouseUp();
    // A pick from the chart at a pixel.
    void Picture1_Pick(int X, int Y);
    void cmdOK_Click();
    void cmdCancel_Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

  private:
    void showDisplayColor(qint32 rgb);
    qint32 mValue = 0;
    int mActiveSlider = -1;
};

// Makes refdata::SelectColorDialog show this window.
void installColorMixer();

}  // namespace config

/*
 * Implements a colour-mixing dialog with three channel bars and a hue chart, plus an adapter that
 * registers it as refdata's colour mixer. The dialog filters the mouse events of its own bars and
 * chart and routes presses, moves and releases to the handler methods. Each bar keeps its channel
 * value (0 to 255) in its "Tag" property. The knobs, the preview frame, the hex text and the
 * result are all derived from these values. setValue presets all three from one packed colour,
 * with red in the low byte. OK packs the bars into mValue and hides the dialog; Cancel, Esc and
 * the close box set it to -1.
 */
#include "config/color_mixer.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>

#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "refdata/colors.h"

namespace config {

namespace {

// Red takes the lowest byte: red 255, green 128, blue 0 packs to 255 + 32768 = 33023 (0x0080FF).
qint32 rgbValue(int red, int green, int blue) {
    return red + 256 * green + 65536 * blue;
}

// Reverses rgbValue: 0x0080FF gives red 255, green 128, blue 0.
QColor qtColor(qint32 rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

// The chart: hues from red through yellow, green, cyan, blue and magenta down the
// picture; across it each hue runs from a dark shade through the full colour (a third of
// the width) to a pale one.
QImage colorChart(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // The hue runs from 0 to 0.97 of the circle down the rows, stopping short of a full turn
        // so that the bottom row is not red again.
        const QColor hue = QColor::fromHsvF(static_cast<float>(y) / height * 0.97F, 1.0F, 1.0F);
        for (int x = 0; x < width; ++x) {
            // t is 0 at the left column and 1 at the right. With width 50, x = 16 gives t ≈ 0.33.
            const double t = static_cast<double>(x) / (width - 1);
            double r = hue.redF(), g = hue.greenF(), b = hue.blueF();
            if (t < 1.0 / 3.0) {
                // In the left third the shade rises from 0.6 at t = 0 to 1.0 at t = 1/3, so the
                // full hue is darkened by at most 40 %.
                const double shade = 0.6 + 0.4 * t * 3.0;
                r *= shade, g *= shade, b *= shade;
            } else {
                // In the right two thirds the white share grows from 0 at t = 1/3 to 0.75 at t =
                // 1. Each channel moves that share of the way to 1, so the right edge is pale but
                // not white.
                const double white = 0.75 * (t - 1.0 / 3.0) * 1.5;
                r += (1.0 - r) * white, g += (1.0 - g) * white, b += (1.0 - b) * white;
            }
            image.setPixelColor(x, y,
                                QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g),
                                                 static_cast<float>(b)));
        }
    }
    return image;
}

// Owns a dialog by value and shows refdata only the ColorMixer interface. Each factory call
// creates a new adapter with a fresh dialog.
class MixerAdapter : public refdata::ColorMixer {
  public:
    void setValue(qint32 myColor) override { window_.setValue(myColor); }
    qint32 value() const override { return window_.Value(); }
    void showModal() override { window_.exec(); }

  private:
    FrmColorConfig window_;
};

}  // namespace

FrmColorConfig::FrmColorConfig(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmColorConfig"));
    setWindowTitle(QStringLiteral("Farbmischer"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    const double tx = core::TwipsPerPixelX(this);
    const double ty = core::TwipsPerPixelY(this);
    // Layout is given in twips and converted with the screen's twips per pixel. At 15 twips per
    // pixel, px(2565) gives 171 pixels.
    const auto px = [tx](int twips) { return qRound(twips / tx); };
    const auto py = [ty](int twips) { return qRound(twips / ty); };
    setFixedSize(px(2565), py(3630));

    txtRGB = new QLineEdit(QStringLiteral("000000"), this);
    txtRGB->setObjectName(QStringLiteral("txtRGB"));
    txtRGB->setToolTip(QStringLiteral("RGB Color"));
    txtRGB->setGeometry(0, 0, px(1000), py(300));
    const std::array<QColor, 3> bars{QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
    for (int i = 0; i < 3; ++i) {
        auto* bar = new QLabel(this);
        bar->setObjectName(QStringLiteral("LabelColorSlider"));
        // "Index" tells the event filter which bar an event came from. "Tag" holds that bar's
        // channel value, starting at 0.
        bar->setProperty("Index", i);
        bar->setGeometry(px(240 * i), py(360), px(255), py(2880));
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, bars[static_cast<size_t>(i)]);
        bar->setPalette(palette);
        bar->setCursor(Qt::PointingHandCursor);
        bar->setToolTip(QStringLiteral("Klicken Sie in die Farbbalken, um eine Farbe zu mischen"));
        bar->setProperty("Tag", 0);
        bar->installEventFilter(this);
        LabelColorSlider[static_cast<size_t>(i)] = bar;
        auto* knob = new QFrame(this);
        knob->setObjectName(QStringLiteral("ShapeSliderKnob"));
        knob->setAutoFillBackground(true);
        QPalette black = knob->palette();
        black.setColor(QPalette::Window, Qt::black);
        knob->setPalette(black);
        // The knob is a black strip 60 twips high placed at the bar's bottom, which stands for
        // value 0. It ignores the mouse, so clicks on it reach the bar beneath.
        knob->setGeometry(bar->x(), bar->geometry().bottom() - py(60) + 1, px(255), py(60));
        knob->setAttribute(Qt::WA_TransparentForMouseEvents);
        ShapeSliderKnob[static_cast<size_t>(i)] = knob;
    }
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The chart is sized in pixels, not twips, at 50 × 192, the size colorChart draws. A clicked
    // pixel therefore maps directly to an image pixel in Picture1_Pick.
    Picture1->setGeometry(px(750), py(360), 50, 192);
    Picture1->setPixmap(QPixmap::fromImage(colorChart(50, 192)));
    Picture1->installEventFilter(this);
    ShapeColorDisplay = new QFrame(this);
    ShapeColorDisplay->setObjectName(QStringLiteral("ShapeColorDisplay"));
    ShapeColorDisplay->setGeometry(px(1600), py(360), px(855), py(2880));
    ShapeColorDisplay->setAutoFillBackground(true);
    showDisplayColor(0xFFFFFF);
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(px(100), py(3300), px(1100), py(300));
    cmdCancel = new QPushButton(QStringLiteral("&Abbrechen"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(1300), py(3300), px(1100), py(300));
    connect(cmdOK, &QPushButton::clicked, this, [this] { ui::guarded([this] { cmdOK_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this,
            [this] { ui::guarded([this] { cmdCancel_Click(); }); });
}

void FrmColorConfig::showDisplayColor(qint32 rgb) {
    QPalette palette = ShapeColorDisplay->palette();
    palette.setColor(QPalette::Window, qtColor(rgb));
    ShapeColorDisplay->setPalette(palette);
}

void FrmColorConfig::setValue(qint32 myColor) {
    if (myColor < 0)
        return;
    // A preset alone never reads as a choice: mValue stays -1 until OK sets it.
    mValue = -1;
    showDisplayColor(myColor);
    SetColorSlider(0, myColor & 0xFF);
    // Masking and dividing pick out green: 0x0080FF & 0xFF00 = 0x8000, and 0x8000 / 256 = 128.
    SetColorSlider(1, (myColor & 0xFF00) / 256);
    SetColorSlider(2, (myColor & 0xFF0000) / 65536);
    ShowRGBText();
}

int FrmColorConfig::sliderValue(int Index) const {
    return LabelColorSlider.at(static_cast<size_t>(Index))->property("Tag").toInt();
}

void FrmColorConfig::SetColorSlider(int Index, int Value) {
    QLabel* bar = LabelColorSlider.at(static_cast<size_t>(Index));
    bar->setProperty("Tag", Value);
    QFrame* knob = ShapeSliderKnob.at(static_cast<size_t>(Index));
    // The knob rises from the bar's bottom in proportion to the value. For a 192-pixel bar and
    // value 128, 192 / 255 × 128 ≈ 96.4 rounds to 96, so the knob's top sits 96 pixels above the
    // bottom.
    knob->move(knob->x(), bar->y() + bar->height() - qRound(bar->height() / 255.0 * Value));
}

void FrmColorConfig::ShowRGBText() {
    // Each channel becomes two upper-case hex digits with red first, the reverse of the packed
    // byte order: red 255, green 128, blue 0 shows "FF8000".
    txtRGB->setText(QStringLiteral("%1%2%3")
                        .arg(sliderValue(0), 2, 16, QLatin1Char('0'))
                        .arg(sliderValue(1), 2, 16, QLatin1Char('0'))
                        .arg(sliderValue(2), 2, 16, QLatin1Char('0'))
                        .toUpper());
}

void FrmColorConfig::LabelColorSlider_MouseDown(int Index, int Y) {
    // Makes this bar the active one and applies the press position at once, so a single click sets
    // a value without any drag.
    mActiveSlider = Index;
    LabelColorSlider_MouseMove(Index, true, Y);
}

void FrmColorConfig::LabelColorSlider_MouseMove(int Index, bool buttonDown, int Y) {
    const QLabel* bar = LabelColorSlider.at(static_cast<size_t>(Index));
    // Moves above or below the bar, moves with no button down, and moves after a release are
    // ignored. Dragging past an end therefore leaves the last value in place.
    if (!buttonDown || Y < 0 || Y > bar->height() || mActiveSlider < 0)
        return;
    const QLabel* active = LabelColorSlider.at(static_cast<size_t>(mActiveSlider));
    const double height = active->height();
    // The value is measured up from the bar's bottom. With height 192, Y = 48 gives |48 − 192| /
    // 192 × 255 = 191.25, truncated to 191.
    int value = static_cast<int>(std::abs(Y - height) / height * 255.0);
    // Values within 5 of either end snap to 0 or 255, so the extremes can be reached without
    // pixel-exact aim.
    if (value < 5)
        value = 0;
    if (value > 250)
        value = 255;
    LabelColorSlider.at(static_cast<size_t>(Index))->setProperty("Tag", value);
    showDisplayColor(rgbValue(sliderValue(0), sliderValue(1), sliderValue(2)));
    QFrame* knob = ShapeSliderKnob.at(static_cast<size_t>(mActiveSlider));
    // The knob's top follows the pointer itself, not the snapped value.
    knob->move(knob->x(), Y + active->y());
    ShowRGBText();
}

void FrmColorConfig::LabelColorSlider_MouseUp() {
    mActiveSlider = -1;
}

void FrmColorConfig::Picture1_Pick(int X, int Y) {
    // The colour is read from the shown pixmap, and a point outside the image is ignored. The pick
    // goes through setValue, so the bars, knobs, preview and text all follow it.
    const QImage image = Picture1->pixmap().toImage();
    if (!image.valid(X, Y))
        return;
    const QColor color = image.pixelColor(X, Y);
    setValue(rgbValue(color.red(), color.green(), color.blue()));
}

void FrmColorConfig::cmdOK_Click() {
    mValue = rgbValue(sliderValue(0), sliderValue(1), sliderValue(2));
    if (mValue == 0)
        mValue = rgbValue(1, 1, 1);
    hide();
}

void FrmColorConfig::cmdCancel_Click() {
    mValue = -1;
    hide();
}

bool FrmColorConfig::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint at = mouse->position().toPoint();
    // A press always counts as down, whatever button made it. A move counts only while the left
    // button is held.
    const bool down = (mouse->buttons() & Qt::LeftButton) != 0 || type == QEvent::MouseButtonPress;
    if (watched == Picture1) {
        // On the chart, presses and drags pick a colour and a release does nothing. Every mouse
        // event on the chart or a bar is consumed.
        if (type != QEvent::MouseButtonRelease && down)
            Picture1_Pick(at.x(), at.y());
        return true;
    }
    // Only the bars and the chart install this filter, so any other watched object is a bar, and
    // its "Index" property names it.
    const int index = watched->property("Index").toInt();
    if (type == QEvent::MouseButtonPress)
        LabelColorSlider_MouseDown(index, at.y());
    else if (type == QEvent::MouseMove)
        LabelColorSlider_MouseMove(index, down, at.y());
    else
        LabelColorSlider_MouseUp();
    return true;
}

void FrmColorConfig::reject() {
    // Esc and the close box give no colour.
    mValue = -1;
    QDialog::reject();
}

void installColorMixer() {
    // Every later colour request through refdata builds its own MixerAdapter, and with it a new
    // dialog.
    refdata::setColorMixerFactory([] { return std::make_unique<MixerAdapter>(); });
}

}  // namespace config

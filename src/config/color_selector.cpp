/*
 * Builds a pop-up of coloured labels and reports a click to the window that last opened it. The
 * first row stands for "no colour", followed by one label for each named entry of refdata's colour
 * table. ShowColor places and shows the pop-up and stores the caller. Each label's event filter
 * turns a mouse release into lbColorSelector_Click, which hides the pop-up, clears the caller and
 * calls its Receive_SelectedColor. gColorPopupOpen tracks show, hide, close and destruction. The
 * labels are built once, in the constructor, from the table as it is at that moment.
 */
#include "config/color_selector.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <algorithm>

#include "config/editor_support.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/single_window.h"
#include "refdata/colors.h"
#include "refdata/reference_model.h"

namespace config {

bool gColorPopupOpen = false;

namespace {

constexpr int kWidthTwips = 900;
constexpr int kRowTwips = 180;

}  // namespace

FrmColorSelector::FrmColorSelector(QWidget* parent) : QWidget(parent, Qt::Popup) {
    setObjectName(QStringLiteral("frmColorSelector"));
    // The widget is kept alive on close so that the single instance keeps its labels. closeEvent
    // turns a close into a hide unless all windows are unloading.
    setAttribute(Qt::WA_DeleteOnClose, false);
    Form_Load();
}

FrmColorSelector::~FrmColorSelector() {
    gColorPopupOpen = false;
}

void FrmColorSelector::Form_Load() {
    const double tx = core::TwipsPerPixelX(this);
    const double ty = core::TwipsPerPixelY(this);
    const int width = qRound(kWidthTwips / tx);
    const int row = qRound(kRowTwips / ty);
    // The first row names "no colour" and is as high as its text; the colours follow it.
    const int first = std::max(row, fontMetrics().height());
    auto makeLabel = [this, width, row, first](int id, const QColor& color) {
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lbColorSelector"));
        label->setProperty("Index", id);
        // Label n > 0 starts at first + row × (n − 1). With first 16 and row 12 pixels, id 3
        // starts at 40.
        label->setGeometry(0, id == 0 ? 0 : first + row * (id - 1), width, id == 0 ? first : row);
        label->setAutoFillBackground(true);
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, color);
        label->setPalette(palette);
        label->installEventFilter(this);
        return label;
    };
    QLabel* none = makeLabel(0, Qt::white);
    none->setText(QStringLiteral(" ") + core::LoadText(313));
    lbColorSelector.assign(1, none);
    int bottom = first;
    // Ids stop at the table's end or at gColorMax, whichever comes first. An id with an empty name
    // still takes a nullptr slot (and its row's space), so a label's index always equals its
    // colour id.
    for (int id = 1; id < refdata::gColors.size() && id <= refdata::gColorMax; ++id) {
        lbColorSelector.push_back(nullptr);
        if (refdata::gColors.at(id).isEmpty())
            continue;
        const quint32 value = static_cast<quint32>(refdata::GetColorValue(id));
        lbColorSelector.back() =
            makeLabel(id, QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF));
        bottom = first + row * id;
    }
    // The height ends at the last named id, plus 15 twips of margin.
    setFixedSize(width, bottom + qRound(15 / ty));
}

void FrmColorSelector::ShowColor(QWidget* caller, int X, int Y) {
    move(qRound(X / core::TwipsPerPixelX(this)), qRound(Y / core::TwipsPerPixelY(this)));
    core::ShowFormRestored(this);
    mCallerForm = caller;
}

void FrmColorSelector::lbColorSelector_Click(int Index) {
    hide();
    // The caller is copied and cleared before the call, so each opening delivers at most one
    // choice. A caller that has been destroyed reads null through QPointer, and a caller that is
    // no ColorReceiver fails the cast; in both cases nothing is sent.
    QPointer<QWidget> caller = mCallerForm;
    mCallerForm = nullptr;
    if (auto* receiver = dynamic_cast<ColorReceiver*>(caller.data()))
        receiver->Receive_SelectedColor(Index);
}

bool FrmColorSelector::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const int index = watched->property("Index").toInt();
        ui::guarded([this, index] { lbColorSelector_Click(index); });
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmColorSelector::closeEvent(QCloseEvent* event) {
    gColorPopupOpen = false;
    if (!ui::gUnloadingAll) {
        // Closing only hides the pop-up; it keeps its list until the colours are reloaded.
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

void FrmColorSelector::showEvent(QShowEvent* event) {
    gColorPopupOpen = true;
    QWidget::showEvent(event);
}

void FrmColorSelector::hideEvent(QHideEvent* event) {
    gColorPopupOpen = false;
    QWidget::hideEvent(event);
}

FrmColorSelector& frmColorSelector() {
    return ui::SingleWindow<FrmColorSelector>::get(ui::WindowStart::Registered);
}

bool frmColorSelectorLoaded() {
    return ui::SingleWindow<FrmColorSelector>::loaded();
}

}  // namespace config

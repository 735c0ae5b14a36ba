// The appointment's colour box and the colour pop-up it opens.
#include <QEvent>
#include <QGroupBox>
#include <QLabel>

#include "config/color_selector.h"
#include "core/window_utils.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/error_boundary.h"

namespace editor {

void FrmTerminsuche::lbColor_MouseDown() {
    qint32 x = 0;
    qint32 y = 0;
    core::GetControlScreenPos(lbColor, x, y);
    config::frmColorSelector().ShowColor(this, x, y);
}

void FrmTerminsuche::lbColor_MouseMove() {
    // Moving over the box opens the pop-up once; it stays until a choice or a move away.
    if (!config::gColorPopupOpen)
        lbColor_MouseDown();
}

void FrmTerminsuche::frameReserveOptions_MouseMove() {
    if (config::gColorPopupOpen && config::frmColorSelectorLoaded())
        config::frmColorSelector().hide();
}

bool FrmTerminsuche::colorBoxEvent(QObject* watched, QEvent* event) {
    if (!lbColor->isEnabled())
        return false;
    if (watched == lbColor && event->type() == QEvent::MouseButtonPress) {
        ui::guarded([this] { lbColor_MouseDown(); });
        return true;
    }
    if (watched == lbColor && event->type() == QEvent::MouseMove) {
        ui::guarded([this] { lbColor_MouseMove(); });
        return true;
    }
    if (watched == frameReserveOptions && event->type() == QEvent::MouseMove) {
        // Errors while hiding the pop-up are of no concern to the user.
        try {
            frameReserveOptions_MouseMove();
        } catch (...) {
        }
    }
    return false;
}

}  // namespace editor

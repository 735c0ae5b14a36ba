// The window's keys: it sees every key before the focused control (except in the date
// box and the day note), and the grid adds Enter and Delete.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/person_helpers.h"
#include "core/program_state.h"
#include "platform/ui/grid_input.h"
#include "platform/ui/grid_view.h"

namespace calendar {

namespace {

constexpr int kShift = 1;
constexpr int kCtrl = 2;
constexpr int kAlt = 4;

}  // namespace

bool FrmTerminliste::Form_KeyDown(int& KeyCode, int Shift) {
    QWidget* focus = QApplication::focusWidget();
    if (focus == tbFormDate || focus == tbTagesnotiz) {
        return false;
    }
    if (KeyCode >= 96 && KeyCode <= 105) {
        KeyCode -= 48;  // keypad digits count as main-row digits
    }
    const ui::GridModel& g = grid();
    switch (KeyCode) {
        case 45:  // Insert
            CreateCellTermin(g.row(), g.rowSel(), g.col(), g.colSel());
            return true;
        case 67:  // C
            if (Shift == kCtrl) {
                CopyTerminToClipboard(core::gSelectedTerminId);
                return true;
            }
            return false;
        case 72:  // H
            if (Shift == kCtrl || Shift == kAlt) {
                btnheute_Click();
                return true;
            }
            return false;
        case 80:  // P
            if (Shift == kCtrl) {
                OpenPersonWindow(SelCellPatId);
                return true;
            }
            return false;
        case 81:  // Q
            if (Shift == kCtrl) {
                core::StartControlProgram(core::gSelectedPatId);
                return true;
            }
            return false;
        case 107:
        case 187:  // plus
        case 109:
        case 189: {  // minus
            const int index = KeyCode == 107 || KeyCode == 187 ? 1 : 0;
            if (Shift == 0) {
                btnDateCount_MouseUp(index);
            } else if (Shift == kShift) {
                btnDateAddWeek_MouseUp(index);
            } else if (Shift == kCtrl) {
                btnDateAddMonth_MouseUp(index);
            } else {
                return false;
            }
            return true;
        }
        case 113:  // F2
            if (Shift == kAlt) {
                OpenSettingsWindow();
            } else {
                ShowCellDetails(g.row(), g.rowSel(), g.col(), g.colSel(), (Shift & kAlt) != 0);
            }
            return true;
        case 115:  // F4
            if (Shift == kAlt) {
                close();
                return true;
            }
            return false;
        case 116:  // F5
            btnRefresh_Click();
            return true;
        default:
            break;
    }
    if (KeyCode >= 48 && KeyCode <= 57) {
        const int digit = KeyCode - 48;
        if (Shift == kAlt) {
            SetAnwesend(static_cast<quint8>(digit));
            return true;
        }
        if (Shift == kCtrl) {
            // As a click on the tab: the current tab shows its page again too, so that
            // the key leads back from a view that is no page's.
            if (digit == TabStrip1->currentIndex() + 1) {
                TabStrip1_Click();
            } else if (digit >= 1 && digit <= TabStrip1->count()) {
                TabStrip1->setCurrentIndex(digit - 1);
            }
            return true;
        }
    }
    return false;
}

void FrmTerminliste::MSFlexGrid1_KeyDown(int KeyCode, int Shift) {
    const ui::GridModel& g = grid();
    if (KeyCode == 13) {
        ShowCellDetails(g.row(), g.rowSel(), g.col(), g.colSel(), (Shift & kAlt) != 0);
    } else if (KeyCode == 46) {
        if (Shift == kAlt) {
            DeleteCellTermin(core::gSelectedTerminId);
        } else {
            menuDelete_Click();
        }
    }
}

}  // namespace calendar

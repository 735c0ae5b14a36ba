#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"

namespace calendar {

void FrmTerminliste::btnPrint_Click() {
    RunPrintDialog(gTableMode);
}

void FrmTerminliste::menuPrint1_Click() {
    RunPrintDialog(gTableMode);
}

void FrmTerminliste::menuPrint_Click() {
    RunPrintDialog(gTableMode);
}

}  // namespace calendar

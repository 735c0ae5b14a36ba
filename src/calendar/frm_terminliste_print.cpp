#include <algorithm>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/program_state.h"
#include "platform/ui/grid_model.h"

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

void FrmTerminliste::NoteGridSelection() {
    // Cells moved by code that fills or lays out the grid are no selection of the user's.
    if (core::gIgnoreEvents || core::gGridBusy)
        return;
    const ui::GridModel& model = grid();
    GridFixedCols = static_cast<quint8>(std::max(model.col(), model.fixedCols()));
    const int row = model.row();
    const int col = model.col();
    if (row >= model.fixedRows() && row < TableCells.rowCount() && col < TableCells.colCount())
        gSelectedTerminId = TableCells.value(row, col, 0);
}

}  // namespace calendar

// What a press on a cell, a move into it with the keys, a stretched range or scrolling
// records as the selection, the commands offered for it, the context menus and the cell
// information in the status bar and the pop-up.
#include <QAction>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>

#include "calendar/frm_terminliste.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/text_utils.h"
#include "core/texts.h"
#include "platform/ui/grid_view.h"
#include "refdata/reference_model.h"

namespace calendar {

// Returns 0 for any row or column outside the map's size, so callers may pass unchecked grid
// coordinates, such as -1 or a row beyond a freshly rebuilt map, and read that as no appointment.
// Elsewhere in this window value 0 is read as the appointment id, 1 as the person id and 2 as a
// date.
qint32 FrmTerminliste::cellValue(int row, int col, int value) const {
    if (row < 0 || col < 0 || row >= TableCells.rowCount() || col >= TableCells.colCount()) {
        return 0;
    }
    return TableCells.value(row, col, value);
}

// Shared by a mouse press (the cell under the pointer, with its button and shift state) and a move
// into a cell (the current cell, button 0, shift 0). A grid with no rows below its fixed rows
// records nothing.
void FrmTerminliste::HandleCellSelection(int Row, int Col, int Button, int Shift) {
    ui::GridModel& g = grid();
    if (core::gIgnoreEvents || g.fixedRows() >= g.rows()) {
        return;
    }
    GridFixedCols = static_cast<quint8>(std::max(Col, g.fixedCols()));
    // When the grid holds a stretched range, its two corners are taken from the grid; otherwise
    // the passed cell is both corners. A press on row 5, column 3 with no range gives SelRow =
    // SelRow2 = 5 and SelCol = SelCol2 = 3.
    if (g.row() != g.rowSel() || g.col() != g.colSel()) {
        SelRow = static_cast<qint16>(g.row());
        SelRow2 = static_cast<qint16>(g.rowSel());
        SelCol = static_cast<qint16>(g.col());
        SelCol2 = static_cast<qint16>(g.colSel());
    } else {
        SelRow = SelRow2 = static_cast<qint16>(Row);
        SelCol = SelCol2 = static_cast<qint16>(Col);
    }
    SelCellEmpty = cellValue(SelRow, SelCol, 0) < 1;
    // A press in a fixed row or column clears the selected appointment and person even when the
    // map holds a value there; a cell without a person keeps the previously selected person in
    // gSelectedPatId.
    if (SelCellEmpty || Row < g.fixedRows() || Col < g.fixedCols()) {
        core::gSelectedTerminId = -1;
        SelCellPatId = -1;
    } else {
        core::gSelectedTerminId = cellValue(SelRow, SelCol, 0);
        SelCellPatId = cellValue(SelRow, SelCol, 1);
        if (SelCellPatId > 0) {
            core::gSelectedPatId = SelCellPatId;
        }
    }

    // The resource of the press: most views read value 1 of header row 0 in the selected column.
    // The coarse view (10) reads it from column 0 of the row and takes the day from the header
    // row; the year views (15, 16) take the day from the cell; views 8 and 17 keep the resource.
    qint32 candidate = SelectedResource;
    switch (gTableMode) {
        case 8:
        case 17:
            break;
        case 10:
            CellDate = cellValue(0, Col, 0);
            GetTagesnotiz(CellDate);
            candidate = cellValue(SelRow, 0, 1);
            break;
        case 15:
        case 16:
            CellDate = cellValue(SelRow, SelCol, 2);
            GetTagesnotiz(CellDate);
            break;
        default:
            candidate = cellValue(0, SelCol, 1);
            break;
    }
    // There is only an upper bound, so -1 or 0 from an empty header is taken as the resource.
    if (candidate <= refdata::gResourceMax) {
        SelectedResource = static_cast<qint16>(candidate);
    }

    ShowCellInfo(SelRow, SelCol);

    const bool viewWithSamePerson = gTableMode == 0 || gTableMode == 8 || gTableMode == 9;
    if (SelCellEmpty) {
        menuCreateTermin->setVisible(true);
        menuInsertSamePat->setVisible(viewWithSamePerson && !core::gPatsDisabled);
        ShowPatCommands(false);
        btnDelete->setVisible(false);
        menuDelete->setVisible(false);
        menuDetails->setVisible(false);
    } else {
        // On a filled cell, creating another appointment is offered only when the cell has no
        // person or collisions are allowed.
        const bool overbook = SelCellPatId < 1 || core::gAllowCollisions;
        menuCreateTermin->setVisible(overbook);
        menuInsertSamePat->setVisible(overbook);
        ShowPatCommands(true);
        btnDelete->setVisible(true);
        menuDelete->setVisible(true);
        menuDetails->setVisible(true);
    }
    // A range over several rows overrides the state above: delete is offered and details are not,
    // whatever the anchor cell holds.
    if (g.row() != g.rowSel()) {
        btnDelete->setVisible(true);
        menuDelete->setVisible(true);
        menuDetails->setVisible(false);
    }

    // Any shift state above 1 on a left press over a filled cell starts a drag, and that state is
    // handed on.
    if (Button == 1 && Shift > 1 && !SelCellEmpty) {
        StartDragTermin(Shift);
    }
    // A right press in a fixed column opens no menu; on a header cell it opens the configuration
    // menu labelled with text 139 and the header text, on a data cell the edit menu without the
    // copy entry.
    if (Button == 2) {
        if (Col >= g.fixedCols()) {
            if (Row < g.fixedRows()) {
                menuConfigDocRoom->setText(core::LoadText(139) + QLatin1Char(' ') +
                                           g.textMatrix(Row, Col) + QStringLiteral(" ...."));
                menuConfig->popup(QCursor::pos());
            } else {
                menuCopyTermine->setVisible(false);
                menuEdit->popup(QCursor::pos());
            }
        }
    } else if (Row < g.fixedRows() && gTableMode >= 1 && gTableMode <= 5 && Col < g.fixedCols()) {
        SortDescending = !SortDescending;
        ActualizeTable(0);
    }
}

void FrmTerminliste::ShowCellInfo(int Row, int Col) {
    if (core::gIgnoreEvents || Row < 0 || Col < 0 || Row >= TableCells.rowCount() ||
        Col >= TableCells.colCount()) {
        return;
    }
    const ui::GridModel& g = grid();
    QStringList parts;
    // Columns left of LayoutFixedCols get no text; the status bar still shows their T and P
    // values.
    if (Row < g.rows() && Col >= LayoutFixedCols && Col < g.cols()) {
        // Reads beyond the grid give empty text, because the map can be larger than the grid.
        const auto T = [&g](int r, int c) {
            return r < g.rows() && c < g.cols() ? g.textMatrix(r, c) : QString();
        };
        switch (gTableMode) {
            case 4:
            case 7:
                parts << T(0, Col) << T(Row, 0) << T(Row, 1) << T(Row, Col);
                break;
            case 8:
            case 10:
                parts << T(1, Col) << T(2, Col) << T(Row, 0) << T(Row, Col);
                break;
            case 15:
                parts << T(0, Col) << T(Row, Col);
                break;
            case 16:
                parts << T(Row, 0) << T(0, Col) << T(Row, Col);
                break;
            default:
                if (Row < LayoutFixedRows) {
                    parts << T(Row, Col);
                } else {
                    parts << T(0, Col) << T(Row, 0) << T(Row, Col);
                }
                break;
        }
    }
    const QString info = parts.join(QLatin1Char(' '));
    // The status bar gets the text with its line breaks replaced; the pop-up gets it unchanged.
    StatusBar1->showMessage(core::ReplaceLineBreaks(info) + QStringLiteral(" / T=") +
                            QString::number(TableCells.value(Row, Col, 0)) +
                            QStringLiteral("  P=") +
                            QString::number(TableCells.value(Row, Col, 1)));
    if (!core::gTableToolTipsEnabled) {
        return;
    }
    lbPopupInfo->setText(info);
    lbPopupInfo->adjustSize();
    // GridMouseX and GridMouseY are in twips. At 15 twips per pixel, 1500 twips give 100 pixels,
    // so the pop-up starts 102 pixels right of the grid's left edge.
    const double tppX = g.twipsPerPixelX();
    const double tppY = g.twipsPerPixelY();
    const QPoint gridTopLeft = MSFlexGrid1->mapTo(this, QPoint(0, 0));
    const int width = lbPopupInfo->width() + 2;
    int left = gridTopLeft.x() + 2 + static_cast<int>(GridMouseX / tppX);
    // A pop-up that would cross the window's right edge is moved left until its right edge meets
    // it.
    if (left + width > this->width()) {
        left = this->width() - width;
    }
    const int top = gridTopLeft.y() + 20 + static_cast<int>(GridMouseY / tppY);
    framePopupInfo->setGeometry(left, top, width, lbPopupInfo->height() + 2);
    framePopupInfo->raise();
    framePopupInfo->show();
}

void FrmTerminliste::HidePopupInfo() {
    framePopupInfo->hide();
}

// Uses the cell under the pointer, which can differ from the grid's current cell.
void FrmTerminliste::MSFlexGrid1_MouseDown(int Button, int Shift) {
    const ui::GridModel& g = grid();
    HandleCellSelection(g.mouseRow(), g.mouseCol(), Button, Shift);
}

void FrmTerminliste::MSFlexGrid1_EnterCell() {
    if (core::gIgnoreEvents || core::gGridBusy || DragActive) {
        return;
    }
    const ui::GridModel& g = grid();
    HandleCellSelection(g.row(), g.col(), 0, 0);
}

// The block is stored ordered on every change: row 7 with RowSel 3 gives top 3 and bottom 7. A
// single cell then returns, leaving the selection to HandleCellSelection.
void FrmTerminliste::MSFlexGrid1_SelChange() {
    if (core::gIgnoreEvents || core::gGridBusy || DragActive) {
        return;
    }
    ui::GridModel& g = grid();
    SelBlockTop = static_cast<qint16>(std::min(g.row(), g.rowSel()));
    SelBlockBottom = static_cast<qint16>(std::max(g.row(), g.rowSel()));
    SelBlockLeft = static_cast<qint16>(std::min(g.col(), g.colSel()));
    SelBlockRight = static_cast<qint16>(std::max(g.col(), g.colSel()));
    if (g.row() == g.rowSel() && g.col() == g.colSel()) {
        return;
    }
    // With row merging on, a stretched range switches merging off in the grid.
    if (core::gTableMergeRows) {
        g.setMergeCells(ui::flexMergeNever);
    }
    // The grid raises the press before it stretches the range, so the stretched range is
    // recorded here: judged by its anchor, with the commands for several cells.
    SelRow = static_cast<qint16>(g.row());
    SelRow2 = static_cast<qint16>(g.rowSel());
    SelCol = static_cast<qint16>(g.col());
    SelCol2 = static_cast<qint16>(g.colSel());
    if (g.row() != g.rowSel()) {
        btnDelete->setVisible(true);
        menuDelete->setVisible(true);
        menuDetails->setVisible(false);
    }
}

// MarkDayTableFullHoursEntireRows only asks for a repaint, which draws the separator lines again.
// Only views with time rows record the time text of the top row.
void FrmTerminliste::MSFlexGrid1_Scroll() {
    // A layout shrinks and rebuilds the grid: the rows it scrolls past are not the user's
    // view, and the top row time of the view before it is what the fill scrolls back to.
    if (core::gIgnoreEvents) {
        return;
    }
    MarkDayTableFullHoursEntireRows();
    const ui::GridModel& g = grid();
    if (HasTimeRows && g.topRow() < g.rows() && g.cols() > 0) {
        TopRowTime = g.textMatrix(g.topRow(), 0);
    }
}

}  // namespace calendar

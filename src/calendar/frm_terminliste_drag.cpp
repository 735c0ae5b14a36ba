// Moving and copying appointments by dragging them in the grid (Ctrl copies, Alt or any
// other modifier moves), and the grid's mouse-move and mouse-up handling around it.
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "calendar/grid_write_service.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/duration.h"
#include "platform/vb/format.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// "In this view a drop changes only the resource ..."
constexpr int kDropChangesOnlyTheResource = 3975;
// The titles of a drop's box that tells no collision: "Moving appointments", "Copying
// appointments".
constexpr int kTextMovingAppointments = 4385;
constexpr int kTextCopyingAppointments = 4386;

bool dragView(int mode) {
    return mode == 0 || mode == 8 || mode == 9 || mode == 10;
}

}  // namespace

// Returns a day plus the time read from column 0 of the row. In mode 0 the day is the current
// date, and in modes 8 and 9 it is field 0 of the column's heading cell. Any other mode returns 0.
// For example, day 45000 with "09:30" in column 0 gives 45000.3958.
vb::OleDate FrmTerminliste::GetCellDateTime(int Row, int Col) const {
    vb::OleDate day = 0;
    if (gTableMode == 0) {
        day = core::gCurrentDate;
    } else if (gTableMode == 8 || gTableMode == 9) {
        day = cellValue(0, Col, 0);
    } else {
        return 0;
    }
    // grid() has no const overload, so the const method casts constness away to reach it.
    const ui::GridModel& g = const_cast<FrmTerminliste*>(this)->grid();
    return day + vb::TimeValue(g.textMatrix(Row, 0));
}

// Collapses both the grid selection and the SelBlock fields to the cell under the mouse, and turns
// highlighting back on. Every way a drop ends passes through this, except when no grid write
// service or database is available.
void FrmTerminliste::SelectMouseCell() {
    ui::GridModel& g = grid();
    g.setHighLight(ui::flexHighlightAlways);
    g.setRow(g.mouseRow());
    g.setRowSel(g.mouseRow());
    g.setCol(g.mouseCol());
    g.setColSel(g.mouseCol());
    SelBlockTop = SelBlockBottom = static_cast<qint16>(g.mouseRow());
    SelBlockLeft = SelBlockRight = static_cast<qint16>(g.mouseCol());
}

// Only the lower bounds are checked, so callers must keep Row and Col inside the grid.
bool FrmTerminliste::IsDataCell(int Row, int Col) const {
    const ui::GridModel& g = const_cast<FrmTerminliste*>(this)->grid();
    return Row >= g.fixedRows() && Col >= g.fixedCols();
}

// Always leaves at least one entry in SelectedTermine. A lone 0 means the selection holds no
// appointment.
void FrmTerminliste::CollectSelectedTermine() {
    SelectedTermine.clear();
    // Heading cells hold the column's day and resource, never an appointment.
    if (SelBlockTop == SelBlockBottom && SelBlockLeft == SelBlockRight) {
        SelectedTermine.push_back(
            IsDataCell(SelBlockTop, SelBlockLeft) ? cellValue(SelBlockTop, SelBlockLeft, 0) : 0);
        return;
    }
    const ui::GridModel& g = grid();
    // previous skips the rows that continue the same appointment down a column. It is not reset
    // between columns, and separate runs of one id are added again, so repeats can remain.
    // DropCellTermin removes them when it builds the order.
    qint32 previous = 0;
    // The loops start past the fixed heading rows and columns.
    for (int c = std::max<int>(SelBlockLeft, g.fixedCols()); c <= SelBlockRight; ++c) {
        for (int r = std::max<int>(SelBlockTop, g.fixedRows()); r <= SelBlockBottom; ++r) {
            const qint32 id = cellValue(r, c, 0);
            if (id > 0 && id != previous) {
                SelectedTermine.push_back(id);
            }
            previous = id;
        }
    }
    if (SelectedTermine.empty()) {
        SelectedTermine.push_back(0);
    }
}

// Grows the block upward and downward along its left column, then sideways along its top row, for
// as long as the neighbouring cell holds Id.
void FrmTerminliste::ExpandSelectionToTermin(qint32 Id) {
    const ui::GridModel& g = grid();
    while (SelBlockTop - 1 >= g.fixedRows() && cellValue(SelBlockTop - 1, SelBlockLeft, 0) == Id) {
        --SelBlockTop;
    }
    while (SelBlockBottom + 1 < g.rows() && cellValue(SelBlockBottom + 1, SelBlockLeft, 0) == Id) {
        ++SelBlockBottom;
    }
    while (SelBlockLeft - 1 >= g.fixedCols() && cellValue(SelBlockTop, SelBlockLeft - 1, 0) == Id) {
        --SelBlockLeft;
    }
    while (SelBlockRight + 1 < g.cols() && cellValue(SelBlockTop, SelBlockRight + 1, 0) == Id) {
        ++SelBlockRight;
    }
}

// Shift follows the modifier mask, and 2 alone means copy. Alt or any other combination moves.
void FrmTerminliste::StartDragTermin(int Shift) {
    // Only an appointment in a data cell can be dragged.
    if (!dragView(gTableMode) || !IsDataCell(SelRow, SelCol) || cellValue(SelRow, SelCol, 0) < 1) {
        return;
    }
    // A press outside the current block starts a new block on the pressed cell alone.
    if (SelRow < SelBlockTop || SelRow > SelBlockBottom || SelCol < SelBlockLeft ||
        SelCol > SelBlockRight) {
        SelBlockTop = SelBlockBottom = SelRow;
        SelBlockLeft = SelBlockRight = SelCol;
    }
    CollectSelectedTermine();
    // A single appointment is widened to all of its cells, so the picture and the row count cover
    // the whole appointment.
    if (SelectedTermine.size() == 1 && SelectedTermine.front() > 0) {
        ExpandSelectionToTermin(SelectedTermine.front());
    }
    // The row offset keeps the grabbed row under the mouse. For example, for block rows 5 to 8
    // pressed on row 7, DragRowCount is 4 and DragRowOffset is 2, so a release on row 12 lands the
    // block at row 10.
    DragOriginRow = SelBlockTop;
    DragRowCount = static_cast<qint16>(std::abs(SelBlockBottom - SelBlockTop) + 1);
    DragRowOffset = static_cast<qint16>(SelRow - SelBlockTop);
    DragCopy = Shift == 2;
    DragOriginTime = GetCellDateTime(SelBlockTop, SelBlockLeft);

    // The picture of the dragged cells, kept at the grab offset under the mouse.
    ui::GridModel& g = grid();
    // GridMouseX and GridMouseY are in twips. Dividing the difference by twips per pixel gives the
    // picture's pixel position relative to the grid viewport.
    const double tppX = g.twipsPerPixelX();
    const double tppY = g.twipsPerPixelY();
    DragOffsetX = GridMouseX - static_cast<float>(g.colPos(SelBlockLeft));
    DragOffsetY = GridMouseY - static_cast<float>(g.rowPos(SelBlockTop));
    const QPixmap picture =
        MSFlexGrid1->blockPicture({SelBlockTop, SelBlockLeft, SelBlockBottom, SelBlockRight});
    picDrag->setPixmap(picture);
    const QPoint origin = MSFlexGrid1->viewport()->mapTo(this, QPoint(0, 0));
    picDrag->setGeometry(origin.x() + static_cast<int>((GridMouseX - DragOffsetX) / tppX),
                         origin.y() + static_cast<int>((GridMouseY - DragOffsetY) / tppY),
                         picture.width(), picture.height());
    // Highlighting is switched off for the drag and switched back on by SelectMouseCell or by an
    // aborted drag.
    g.setHighLight(ui::flexHighlightNever);
    picDrag->raise();
    picDrag->show();
    DragActive = true;
}

void FrmTerminliste::MSFlexGrid1_MouseMove(int Button, int /*Shift*/, const QPoint& Pos) {
    ui::GridModel& g = grid();
    // The mouse position is stored in twips so that it can be compared with colPos and rowPos.
    GridMouseX = static_cast<float>(Pos.x() * g.twipsPerPixelX());
    GridMouseY = static_cast<float>(Pos.y() * g.twipsPerPixelY());
    if (!DragActive) {
        // Cell information is shown only when the hovered cell changes, not on every move.
        if (g.mouseRow() != HoverRow || g.mouseCol() != HoverCol) {
            HoverRow = g.mouseRow();
            HoverCol = g.mouseCol();
            ShowCellInfo(HoverRow, HoverCol);
        }
        return;
    }
    // A move with no button held means the release was missed. The drag is dropped without any
    // write.
    if (Button == 0) {
        DragActive = false;
        picDrag->hide();
        g.setHighLight(ui::flexHighlightAlways);
        return;
    }
    const QPoint origin = MSFlexGrid1->viewport()->mapTo(this, QPoint(0, 0));
    picDrag->move(origin.x() + static_cast<int>((GridMouseX - DragOffsetX) / g.twipsPerPixelX()),
                  origin.y() + static_cast<int>((GridMouseY - DragOffsetY) / g.twipsPerPixelY()));
}

void FrmTerminliste::DropCellTermin() {
    DragActive = false;
    picDrag->hide();
    ui::GridModel& g = grid();
    const int mouseRow = g.mouseRow();
    const int col = g.mouseCol();
    // Released on the mouse-down cell, or on the time column (which stands for no
    // resource): nothing moves.
    if ((col == SelCol && mouseRow == SelRow) || col < g.fixedCols()) {
        SelectMouseCell();
        return;
    }
    if (core::gReadOnly) {
        ui::MsgBox(core::LoadText(390), ui::vbCritical);
        SelectMouseCell();
        return;
    }
    // The landing rows are clamped to the data rows. Near the bottom edge, the checked range can
    // be shorter than the dragged block.
    const int first = std::max(mouseRow - DragRowOffset, g.fixedRows());
    const int last = std::min(first + DragRowCount - 1, g.rows() - 1);
    // A drop to an earlier time gives a negative offset: it is a span, not a date.
    const vb::OleDate offset = vb::roundDuration(GetCellDateTime(first, col) - DragOriginTime);
    // The target resource comes from the column heading (field 1) in modes 0 and 9. In the rough
    // overview it comes from the row's column 0. Otherwise the current resource stays.
    qint32 newResource = SelectedResource;
    if (gTableMode == 0 || gTableMode == 9) {
        newResource = cellValue(0, col, 1);
    } else if (gTableMode == kRoughOverviewMode) {
        newResource = cellValue(first, 0, 1);
    }
    // A day column of the rough overview stands for no time of day: a drop there changes
    // only the resource, and one on the row it came from changes nothing.
    if (gTableMode == kRoughOverviewMode && newResource == SelectedResource) {
        SelectMouseCell();
        StatusBar1->showMessage(core::LoadText(kDropChangesOnlyTheResource));
        return;
    }

    // The cells the block would cover in the grid; the write re-checks the real times.
    bool covers = false;
    bool coversPerson = false;
    QString covered;
    QList<qint32> coveredIds;
    // No cells are checked when collisions are allowed, so no warning appears and the write alone
    // decides.
    if (!core::gAllowCollisions) {
        qint32 previous = 0;
        for (int r = first; r <= last; ++r) {
            qint32 id = cellValue(r, col, 0);
            // When moving, the dragged appointments' own cells are not counted as covered, because
            // they are vacated. A copy keeps them.
            if (!DragCopy && std::find(SelectedTermine.begin(), SelectedTermine.end(), id) !=
                                 SelectedTermine.end()) {
                id = 0;
            }
            if (id <= 0) {
                continue;
            }
            covers = true;
            if (id != previous) {
                covered += g.textMatrix(r, col) + kCrLf;
                coveredIds << id;
                previous = id;
            }
            // A positive field 1 on a covered cell makes the drop refused outright, rather than
            // only asked about.
            if (cellValue(r, col, 1) > 0) {
                coversPerson = true;
            }
        }
    }
    // A block put back on its own starting row and column changes nothing.
    if (first == DragOriginRow && col == SelCol) {
        SelectMouseCell();
        return;
    }
    const QString title = core::LoadText(490);
    const QString attention = core::LoadText(1316) + QStringLiteral(" : ");
    if (coversPerson) {
        ui::MsgBox(attention + core::LoadText(227, {QStringLiteral("%s"), refdata::gTermPerson}) +
                       QStringLiteral(" :") + kCrLf + kCrLf + covered + kCrLf + core::LoadText(491),
                   ui::vbCritical, title);
        SelectMouseCell();
        return;
    }
    // Any other covering asks OK/Cancel, and only OK goes on to the write.
    if (covers &&
        ui::MsgBox(attention + core::LoadText(228) + QStringLiteral(" :") + kCrLf + kCrLf +
                       covered + kCrLf +
                       core::LoadText(502, {QStringLiteral("%s"), refdata::gTermPersons}) + kCrLf +
                       kCrLf + core::LoadText(1132),
                   ui::vbExclamation | ui::vbOKCancel, title) != ui::vbOK) {
        SelectMouseCell();
        return;
    }
    booking::GridWriteService* service = gridWriteService();
    if (service == nullptr || !core::gDB_Open_Temp()) {
        return;
    }
    // The order lists each dragged id once, skipping zeros and repeats.
    booking::DropOrder order;
    for (const qint32 id : SelectedTermine) {
        if (id > 0 && !order.ids.contains(id)) {
            order.ids << id;
        }
    }
    order.copy = DragCopy;
    order.offset = offset;
    order.oldResource = SelectedResource;
    order.newResource = newResource;
    order.acceptedCover = coveredIds;
    // What the fill showed goes with the drop: a row changed since refuses it.
    for (const QList<qint32>& shown : {order.ids, coveredIds}) {
        for (const qint32 id : shown) {
            vb::OleDate stamp = 0;
            if (TableCells.shownStamp(id, stamp)) {
                order.shown.push_back({id, stamp});
            }
        }
    }
    const booking::GridWriteResult result = service->drop(order);
    // A collision gets a critical box titled with text 490. A Failed outcome gets an exclamation,
    // and any other unfinished result gets a critical box.
    if (result.outcome == booking::GridWriteResult::Collision) {
        ui::MsgBox(result.reason, ui::vbCritical, title);
    } else if (!result.done()) {
        // Not a collision: the drop met a row changed or deleted elsewhere, or a file that
        // could not be written; the box is titled as the drop.
        ui::MsgBox(
            result.reason,
            result.outcome == booking::GridWriteResult::Failed ? ui::vbExclamation : ui::vbCritical,
            core::LoadText(DragCopy ? kTextCopyingAppointments : kTextMovingAppointments));
    }
    // The selection is reset and the table refilled whatever the outcome, including a refused
    // write.
    SelectMouseCell();
    ActualizeTable(0);
}

void FrmTerminliste::MSFlexGrid1_MouseUp(int /*Button*/, int /*Shift*/, const QPoint& /*Pos*/) {
    // A release during a drag always ends in a drop, and none of the selection bookkeeping below
    // runs.
    if (DragActive) {
        DropCellTermin();
        return;
    }
    ui::GridModel& g = grid();
    // Nothing is recorded while events are ignored, while the grid is busy, or when the grid has
    // no data rows.
    if (core::gIgnoreEvents || core::gGridBusy || g.fixedRows() >= g.rows()) {
        return;
    }
    // A single-cell click with row merging on switches the grid to the restrict-columns merge
    // mode.
    if (g.row() == g.rowSel() && g.col() == g.colSel() && core::gTableMergeRows &&
        g.mergeCells() != ui::flexMergeRestrictColumns) {
        g.setMergeCells(ui::flexMergeRestrictColumns);
    }
    // SelRow is always the upper row and SelRow2 the lower one, whichever way the selection was
    // dragged.
    SelRow = static_cast<qint16>(std::min(g.row(), g.rowSel()));
    SelRow2 = static_cast<qint16>(std::max(g.row(), g.rowSel()));
    SelCol = static_cast<qint16>(g.col());
    // In mode 1, a click on column 0 of a data row toggles the mark of each selected row by its
    // row id. A marked cell gets the marking colour, and an unmarked one gets the fixed back
    // colour.
    if (gTableMode == 1 && g.mouseRow() >= g.fixedRows() && g.mouseCol() == 0) {
        QStringList marked = MarkedTerminIds.split(QLatin1Char(','), Qt::SkipEmptyParts);
        const bool ignoring = core::gIgnoreEvents;
        core::gIgnoreEvents = true;  // colouring moves the current cell
        for (int r = SelRow; r <= SelRow2; ++r) {
            const QString id = QString::number(g.rowData(r));
            g.setRow(r);
            g.setCol(0);
            if (marked.contains(id)) {
                marked.removeAll(id);
                g.setCellBackColor(g.backColorFixed());
            } else {
                marked << id;
                g.setCellBackColor(0xFF00);
            }
            g.setCellFontBold(false);
        }
        core::gIgnoreEvents = ignoring;
        // The list is rebuilt with a trailing comma, for example "12,15,". SkipEmptyParts reads it
        // back without an empty entry.
        MarkedTerminIds.clear();
        for (const QString& id : marked) {
            MarkedTerminIds += id + QLatin1Char(',');
        }
    }
    // The appointment window's matching-days list takes the selected time range.
    if (HasTimeRows && gMatchingDaysListOpen && SelRow >= LayoutFixedRows &&
        SelRow2 >= LayoutFixedRows) {
        TimeRowSelection selection;
        // With a patient cell selected, an empty selection is handed on.
        if (SelCellPatId <= 0) {
            if (core::gSelectedTerminId >= 1) {
                selection.terminId = QString::number(core::gSelectedTerminId);
            }
            selection.timeFrom = g.textMatrix(SelRow, 0);
            // The end time is the last row's start plus one slot. For example, "10:45" with
            // 15-minute slots gives 11:00.
            selection.timeTo = vb::Format(
                vb::Variant::fromDate(vb::TimeValue(g.textMatrix(SelRow2, 0)) + SlotLength),
                core::gTimeFormat);
        }
        HandSelectionToMatchingDays(selection);
    }
}

}  // namespace calendar

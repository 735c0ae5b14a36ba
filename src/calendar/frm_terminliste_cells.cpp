// Opening what a cell holds and booking new appointments into the selected cells.
#include <QLineEdit>
#include <algorithm>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/ui/grid_view.h"
#include "platform/ui/prompts.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// Turns a day serial read from the grid's cell data into the program's date text, the form that
// ShowDay and the booking values take.
QString dayText(qint32 serial) {
    return vb::Format(vb::Variant::fromDate(serial), core::gDateFormat);
}

// Formats a time of day with the program's time format; used for the day's start and end when a
// booking covers whole days.
QString timeText(vb::OleDate time) {
    return vb::Format(vb::Variant::fromDate(time), core::gTimeFormat);
}

}  // namespace

// Returns true only in read-only mode, after telling the user with text 390; callers stop at once
// when it is true.
bool FrmTerminliste::refusedReadOnly() const {
    if (!core::gReadOnly) {
        return false;
    }
    ui::MsgBox(core::LoadText(390), ui::vbCritical);
    return true;
}

// A double click works on the one cell under the mouse, so both corners of the range are that
// cell.
void FrmTerminliste::MSFlexGrid1_DblClick() {
    const ui::GridModel& g = grid();
    ShowCellDetails(g.mouseRow(), g.mouseRow(), g.mouseCol(), g.mouseCol(), false);
}

void FrmTerminliste::btnShowCell_Details_Click() {
    const ui::GridModel& g = grid();
    ShowCellDetails(g.row(), g.rowSel(), g.col(), g.colSel(), false);
}

void FrmTerminliste::menuTermindetails_Click() {
    btnShowCell_Details_Click();
}

// When the grid selection covers a single row, the remembered SelRow/SelCol cell is used instead
// of the grid's current cell; a selection of several rows uses the grid's range. The flag passed
// as true is ignored by ShowCellDetails.
void FrmTerminliste::menuDetails_Click() {
    const ui::GridModel& g = grid();
    if (g.row() == g.rowSel()) {
        ShowCellDetails(SelRow, SelRow, SelCol, SelCol, true);
    } else {
        ShowCellDetails(g.row(), g.rowSel(), g.col(), g.colSel(), true);
    }
}

void FrmTerminliste::btnTerminsuche_Click() {
    const ui::GridModel& g = grid();
    CreateCellTermin(g.row(), g.rowSel(), g.col(), g.colSel());
}

void FrmTerminliste::menuCreateTermin_Click() {
    // Uses the remembered selection range SelRow..SelRow2 and SelCol..SelCol2 rather than the
    // grid's current one.
    CreateCellTermin(SelRow, SelRow2, SelCol, SelCol2);
}

// A click in the row headings opens the row's day or resource week. A click in the body books into
// an empty cell or opens the selected appointment. A click in the column headings opens the
// column's day or resource week.
void FrmTerminliste::ShowCellDetails(int Row, int Row2, int Col, int Col2, bool /*AltHeld*/) {
    ui::GridModel& g = grid();
    // Row, Row2 or Col outside the grid ends the call without any action.
    if (Row < 0 || Col < 0 || Row >= g.rows() || Row2 >= g.rows() || Col >= g.cols()) {
        return;
    }
    if (Col < g.fixedCols()) {
        switch (gTableMode) {
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
                // In modes 1 to 5 the row heading text is itself a date text and goes to ShowDay
                // unchanged.
                ShowDay(g.textMatrix(Row, 0));
                break;
            case 7:
            case 17:
                // In modes 7 and 17 the day serial is held in the heading cell's data at index 0.
                ShowDay(dayText(cellValue(Row, 0, 0)));
                break;
            case 10:
                // In mode 10 the rows are resources; index 1 of the heading cell's data holds the
                // resource id.
                SelectedResource = static_cast<qint16>(cellValue(Row, 0, 1));
                menuCol_ShowWeek_Click();
                break;
            case 15:
                // The week of the row, named once its appointments are read.
                takeDate(g.rowData(Row));
                menuCol_ShowWeek_Click();
                break;
            default:
                break;
        }
        return;
    }
    // Orders the corners so that r1/c1 is the top-left cell whatever the drag direction: Row=8 and
    // Row2=3 give r1=3 and r2=8.
    const int r1 = std::min(Row, Row2);
    const int r2 = std::max(Row, Row2);
    const int c1 = std::min(Col, Col2);
    const int c2 = std::max(Col, Col2);
    if (r1 >= g.fixedRows()) {
        // In mode 5 a cell holds a gap such as "09:00-09:30". The text before the first '-'
        // becomes both times; a cell without '-' books nothing.
        if (gTableMode == 5) {
            const QString text = g.textMatrix(r1, c1);
            const int p = static_cast<int>(text.indexOf(QLatin1Char('-')));
            if (p >= 0) {
                NewTerminValues v;
                v.Uhrzeit0 = v.Uhrzeit1 = text.left(p);
                v.myDate1 = dayText(cellValue(r1, 0, 0));
                v.DocRoomId = cellValue(0, c1, 1);
                v.TerminTyp_Id = -1;
                CreateNewTermin(v);
            }
        } else if (SelCellEmpty) {
            CreateCellTermin(r1, r2, c1, c2);
        } else {
            OpenTermin(core::gSelectedTerminId, 0);
        }
        return;
    }
    // Heading rows: in mode 9, rows 0 and 1 name the day. Lower heading rows open a resource's
    // week only when the column data is a resource id no greater than gResourceMax.
    if (gTableMode == 9) {
        if (r1 <= 1) {
            ShowDay(dayText(cellValue(0, c1, 0)));
        } else if (g.colData(c1) <= refdata::gResourceMax) {
            SelectedResource = static_cast<qint16>(g.colData(c1));
            menuCol_ShowWeek_Click();
        }
    } else if (gTableMode == 8 || gTableMode == 10 || gTableMode == 11) {
        ShowDay(dayText(cellValue(0, c1, 0)));
    } else {
        SelectedResource = static_cast<qint16>(cellValue(0, c1, 1));
        menuCol_ShowWeek_Click();
    }
}

void FrmTerminliste::CreateCellTermin(int myRow, int myRow2, int myCol, int myCol2) {
    if (refusedReadOnly()) {
        return;
    }
    const ui::GridModel& g = grid();
    NewTerminValues v;
    // Any corner in a heading row or column books with only the date from the date box, leaving
    // every other value at its default.
    if (myRow < g.fixedRows() || myRow2 < g.fixedRows() || myCol < g.fixedCols()) {
        v.myDate1 = tbFormDate->text();
        CreateNewTermin(v);
        return;
    }
    // An occupied cell goes through the overbooking check on its appointment id (data index 0);
    // true means the booking was refused or the existing appointment was offered instead.
    if (!SelCellEmpty && CheckOverbooking(cellValue(myRow, myCol, 0))) {
        return;
    }
    const int r1 = std::min(myRow, myRow2);
    const int r2 = std::max(myRow, myRow2);
    const int c1 = std::min(myCol, myCol2);
    const int c2 = std::max(myCol, myCol2);
    // The page's status filter, read as a number and rounded, becomes the appointment type; an
    // empty filter gives 0.
    const int pageType =
        PageStatusFilter.isEmpty() ? 0 : static_cast<int>(std::lround(vb::Val(PageStatusFilter)));
    // Whole-day times, used by the modes whose rows or columns are days rather than times (7, 10,
    // 15, 16 and 17).
    const QString start = timeText(refdata::gDayStart);
    const QString end = timeText(refdata::gDayEnd);
    v.TerminTyp_Id = pageType;
    switch (gTableMode) {
        // Each case replaces every value. Rows are days and columns resources, so the booking runs
        // from r1's day to r2's day for the column's resource.
        case 7:
            v = {start,
                 end,
                 dayText(cellValue(r1, 0, 0)),
                 dayText(cellValue(r2, 0, 0)),
                 cellValue(0, c1, 1),
                 -1,
                 0,
                 pageType};
            break;
        case 8:
        case 11:
            // Rows are times, so the row headings give the start and end. The column gives the
            // day, the shown resource is used, and the type is -1 instead of the page's type.
            v = {g.textMatrix(r1, 0),
                 g.textMatrix(r2, 0),
                 dayText(cellValue(0, c1, 0)),
                 QString(),
                 SelectedResource,
                 -1,
                 0,
                 -1};
            break;
        case 9:
            v = {g.textMatrix(r1, 0),
                 g.textMatrix(r2, 0),
                 dayText(cellValue(0, c1, 0)),
                 QString(),
                 cellValue(0, c1, 1),
                 -1,
                 0,
                 pageType};
            break;
        case 10:
            // Rows are resources and columns days, so the span runs from column c1's day to column
            // c2's day.
            v = {start,
                 end,
                 dayText(cellValue(0, c1, 0)),
                 dayText(cellValue(0, c2, 0)),
                 cellValue(r1, 0, 1),
                 -1,
                 0,
                 pageType};
            break;
        case 15:
        case 16:
            // Every cell carries its own day at data index 2, so the span runs from the top-left
            // cell's day to the bottom-right cell's day.
            v = {start,
                 end,
                 dayText(cellValue(r1, c1, 2)),
                 dayText(cellValue(r2, c2, 2)),
                 SelectedResource,
                 -1,
                 0,
                 pageType};
            break;
        case 17:
            v = {start, QString(), tbFormDate->text(), QString(), SelectedResource, -1,
                 0,     pageType};
            break;
        case 5:
            // The free-slot table: the selected rows' day texts are no times; the new
            // appointment takes the first selected gap's start on that row's day.
            v = {QString(),
                 QString(),
                 dayText(cellValue(r1, 0, 0)),
                 QString(),
                 cellValue(0, c1, 1),
                 core::gSelectedPatId > 0 ? core::gSelectedPatId : -1,
                 0,
                 -1};
            if (const QString gap = g.textMatrix(r1, c1); gap.contains(QLatin1Char('-'))) {
                v.Uhrzeit0 = v.Uhrzeit1 = gap.section(QLatin1Char('-'), 0, 0);
            }
            break;
        default:
            v = {g.textMatrix(r1, 0),
                 g.textMatrix(r2, 0),
                 tbFormDate->text(),
                 QString(),
                 g.colData(c1),
                 -1,
                 0,
                 pageType};
            break;
    }
    CreateNewTermin(v);
}

// Returns true when no new appointment may be booked over appointment Kennummer. A non-positive
// id, allowed collisions, a closed database or a missing row all return false.
bool FrmTerminliste::CheckOverbooking(qint32 Kennummer) {
    if (Kennummer <= 0 || core::gAllowCollisions || !core::gDB_Open_Temp()) {
        return false;
    }
    qint32 patId = 0;
    qint32 status = 0;
    {
        // The recordset lives only in this block, so it is closed before any message box opens.
        db::Recordset rs = core::gDB.openRecordset(
            QStringLiteral("SELECT Patient_id, Status_id FROM Termine WHERE Kennummer = ?"),
            db::RecordsetType::Snapshot, {vb::Variant::fromLong(Kennummer)});
        if (rs.eof()) {
            return false;
        }
        const vb::Variant p = rs.value(QStringLiteral("Patient_id"));
        const vb::Variant s = rs.value(QStringLiteral("Status_id"));
        patId = p.isNull() ? 0 : static_cast<qint32>(p.toDouble());
        status = s.isNull() ? 0 : static_cast<qint32>(s.toDouble());
    }
    // A status outside 0..gStatusMax is treated as 0, so the lookup below stays within the known
    // statuses.
    if (status > refdata::gStatusMax || status < 0) {
        status = 0;
    }
    const QString title = core::LoadText(490);
    // An appointment that belongs to a patient always blocks the booking.
    if (patId > 0) {
        ui::MsgBox(core::LoadText(501, {QStringLiteral("%s"), refdata::gTermPersons}),
                   ui::vbCritical, title);
        return true;
    }
    const refdata::StatusRec type = refdata::gStatuses.value(status);
    if (type.CollisionAllowed != refdata::kFalse) {
        return false;
    }
    // Status 1 offers to open the existing appointment; either answer refuses the new booking.
    if (status == 1) {
        if (ui::MsgBox(core::LoadText(503, {QStringLiteral("%s"), refdata::gTermPersons}),
                       ui::vbInformation | ui::vbOKCancel, title) == ui::vbOK) {
            core::gSelectedTerminId = Kennummer;
            OpenTermin(Kennummer, 0);
        }
        return true;
    }
    ui::MsgBox(core::LoadText(501, {QStringLiteral("%s"), type.Bezeichnung}), ui::vbCritical,
               title);
    return true;
}

}  // namespace calendar

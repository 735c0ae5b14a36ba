// The grid's writes: a person given to the selected slot, deletions, presence marks, and
// the selected appointment as text on the clipboard. The questions are asked here; the
// writes run in the installed grid write service, each in one transaction.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "calendar/grid_write_service.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/person_helpers.h"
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
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// CRLF pairs separate the parts of the message texts built below.
const QString kLineBreak = QStringLiteral("\r\n");

// Shows a write that did not go through; true when it went through.
bool shown(const booking::GridWriteResult& result, const QString& title) {
    if (result.done()) {
        return true;
    }
    // Any result that is not done is shown: a Failed outcome as an exclamation, every other
    // outcome as critical.
    ui::MsgBox(
        result.reason,
        result.outcome == booking::GridWriteResult::Failed ? ui::vbExclamation : ui::vbCritical,
        title);
    return false;
}

}  // namespace

// --- A person given to the selected slot ------------------------------------------------

void FrmTerminliste::AddMainAdress(qint32 New_Pat_Id, bool Entered_remotely) {
    // A non-positive person id does nothing.
    if (New_Pat_Id <= 0) {
        return;
    }
    // Row 0 holds the column headings and column 0 the times (see textMatrix(SelRow, 0) below), so
    // with no real slot selected the new-appointment form opens with only the person preset.
    if (SelRow == 0 || SelCol == 0) {
        NewTerminValues v;
        v.TempPatId = New_Pat_Id;
        CreateNewTermin(v);
        return;
    }
    if (refusedReadOnly()) {
        return;
    }
    booking::GridWriteService* service = gridWriteService();
    const QString name = core::GetPatName(New_Pat_Id);
    const ui::GridModel& g = grid();
    vb::OleDate begin = 0;
    vb::OleDate end = 0;
    // Only modes 0, 8 and 9 get a time span. The day comes from gCurrentDate in mode 0 and from
    // the heading cell in modes 8 and 9. begin is that day plus the time of SelRow, and end is the
    // day plus the time of SelRow2 plus SlotLength, so the last row is covered in full. Example:
    // rows 08:00 to 08:30 with 15-minute slots give 08:00 to 08:45. In other modes begin stays 0.
    if (gTableMode == 0 || gTableMode == 8 || gTableMode == 9) {
        const vb::OleDate day = gTableMode == 0 ? core::gCurrentDate : cellValue(0, SelCol, 0);
        begin = day + vb::TimeValue(g.textMatrix(SelRow, 0));
        end = day + vb::TimeValue(g.textMatrix(SelRow2, 0)) + SlotLength;
    }
    // The collision check runs only when the person must not be booked twice, a service is
    // installed and a span exists; a collision ends here without a write.
    if (core::gPatSimultaneousProhibit && service != nullptr && begin > 0 &&
        service->patCollision(New_Pat_Id, -1, begin, end)) {
        return;
    }
    const qint32 terminId = core::gSelectedTerminId;
    // For a selected appointment that already has a person: the same person only refreshes; a
    // different person must confirm the replacement, with Cancel as the default button.
    if (terminId > 0 && SelCellPatId > 0) {
        if (SelCellPatId == New_Pat_Id) {
            ActualizeTable(0);
            return;
        }
        const QString attention = core::LoadText(1316);
        if (ui::MsgBox(attention + QStringLiteral(" : ") +
                           core::LoadText(223, {QStringLiteral("%s1"), refdata::gTermPersons,
                                                QStringLiteral("%s2"), name}),
                       ui::vbExclamation | ui::vbOKCancel | ui::vbDefaultButton2,
                       attention + QStringLiteral(" : ") +
                           core::LoadText(222, {QStringLiteral("%s"), refdata::gTermPerson})) !=
            ui::vbOK) {
            return;
        }
    } else if (Entered_remotely &&
               ui::MsgBox(core::LoadText(226, {QStringLiteral("%s"), name}),
                          ui::vbQuestion | ui::vbOKCancel, core::LoadText(1101)) != ui::vbOK) {
        return;
    }
    // The person is remembered before the service check, so menuInsertSamePat can offer them again
    // even when no write runs.
    core::gSelectedPatId = New_Pat_Id;
    if (service == nullptr || !core::gDB_Open_Temp()) {
        return;
    }
    const QString title = core::LoadText(1101);
    // An existing appointment gets the new person in place of SelCellPatId, and the table
    // refreshes with that appointment's id.
    if (terminId > 0) {
        shown(service->assignPerson(terminId, SelCellPatId, New_Pat_Id), title);
        ActualizeTable(terminId);
        return;
    }
    // A new appointment depends on the view. Mode 0 takes the resource from the selected column's
    // data. Modes 8 and 9 use SelectedResource. Modes 10, 15 and 16 book CellDate from gDayStart
    // to gDayEnd. Any other mode writes nothing.
    switch (gTableMode) {
        case 0:
            shown(service->insertPersonTermin(begin, end, New_Pat_Id, g.colData(SelCol)), title);
            ActualizeTable(-SelCol);
            break;
        case 8:
        case 9:
            shown(service->insertPersonTermin(begin, end, New_Pat_Id, SelectedResource), title);
            ActualizeTable(0);
            break;
        case 10:
        case 15:
        case 16:
            // A negative resource is not written directly; the form opens prefilled with the day
            // bounds, the date and the person.
            if (SelectedResource < 0) {
                NewTerminValues v;
                v.Uhrzeit0 =
                    vb::Format(vb::Variant::fromDate(refdata::gDayStart), core::gTimeFormat);
                v.Uhrzeit1 = vb::Format(vb::Variant::fromDate(refdata::gDayEnd), core::gTimeFormat);
                v.myDate1 = v.myDate2 =
                    vb::Format(vb::Variant::fromDate(CellDate), core::gDateFormat);
                v.DocRoomId = SelectedResource;
                v.TempPatId = New_Pat_Id;
                CreateNewTermin(v);
            } else {
                shown(service->insertPersonTermin(CellDate + refdata::gDayStart,
                                                  CellDate + refdata::gDayEnd, New_Pat_Id,
                                                  SelectedResource),
                      title);
                ActualizeTable(0);
            }
            break;
        default:
            break;
    }
}

void FrmTerminliste::menuInsertSamePat_Click() {
    // Reuses the last person given to a slot, with no remote question.
    AddMainAdress(core::gSelectedPatId, false);
}

// --- Deletions ------------------------------------------------------------------------

void FrmTerminliste::btnDelete_Click() {
    menuDelete_Click();
}

void FrmTerminliste::menuDelete_Click() {
    if (refusedReadOnly()) {
        return;
    }
    const ui::GridModel& g = grid();
    // A selection outside the grid's rows or columns is ignored.
    if (SelCol >= g.cols() || SelRow >= g.rows()) {
        return;
    }
    booking::GridWriteService* service = gridWriteService();
    // When the cursor equals the selection end, one cell is selected. Only its appointment is
    // deleted, after a question showing the column heading and the cell text. Otherwise the whole
    // range is deleted below.
    if (g.row() == g.rowSel() && g.col() == g.colSel()) {
        const qint32 id = core::gSelectedTerminId;
        if (SelCellEmpty || id < 1) {
            return;
        }
        if (ui::MsgBox(g.textMatrix(0, SelCol) + QStringLiteral("  <<  ") +
                           g.textMatrix(SelRow, SelCol) + kLineBreak + kLineBreak +
                           core::LoadText(1092),
                       ui::vbQuestion | ui::vbOKCancel, core::LoadText(273)) != ui::vbOK) {
            return;
        }
        if (service == nullptr || !core::gDB_Open_Temp()) {
            return;
        }
        const booking::GridWriteResult result =
            service->deleteTermin(id, core::gDeleteBasicCustomer);
        ActualizeTable(0);
        // The table refreshes before the message. Freed rows are reported with text 1144, and a
        // failure names the appointment and whether it was being modified or deleted.
        if (result.done() && result.rowsFreed > 0) {
            ui::MsgBox(core::LoadText(1144), ui::vbOKOnly, core::LoadText(1081));
        } else if (!result.done()) {
            ui::MsgBox((result.modifying ? QStringLiteral("Error modifying the appointment ")
                                         : QStringLiteral("Error deleting the appointment ")) +
                           QString::number(id) + QStringLiteral(".") + kLineBreak + kLineBreak +
                           result.reason,
                       ui::vbOKOnly, core::LoadText(1081));
        }
        return;
    }
    // A range gets one confirmation for all its appointments.
    if (ui::MsgBox(core::LoadText(1093), ui::vbQuestion | ui::vbOKCancel, core::LoadText(1080)) !=
        ui::vbOK) {
        return;
    }
    // CollectSelectedTermine fills SelectedTermine. Non-positive ids are dropped and each id is
    // kept once, so {12, 12, 0, 15} becomes {12, 15}.
    CollectSelectedTermine();
    QList<qint32> ids;
    for (const qint32 id : SelectedTermine) {
        if (id > 0 && !ids.contains(id)) {
            ids << id;
        }
    }
    // With nothing to delete, there is no write and no refresh.
    if (ids.isEmpty() || service == nullptr || !core::gDB_Open_Temp()) {
        return;
    }
    shown(service->deleteRange(ids), core::LoadText(1080));
    ActualizeTable(0);
}

void FrmTerminliste::DeleteCellTermin(qint32 Kennummer) {
    // Only negative ids are turned away here; 0 goes on to the service.
    if (Kennummer < 0 || refusedReadOnly()) {
        return;
    }
    booking::GridWriteService* service = gridWriteService();
    if (service == nullptr || !core::gDB_Open_Temp()) {
        return;
    }
    // This path always passes false, whereas menuDelete_Click passes gDeleteBasicCustomer.
    const booking::GridWriteResult result = service->deleteTermin(Kennummer, false);
    if (!result.done()) {
        ui::MsgBox(result.reason, ui::vbExclamation,
                   QStringLiteral("Error while deleting the appointment"));
    }
    // The table refreshes whether or not the delete went through.
    ActualizeTable(0);
}

void FrmTerminliste::menuPatiententermineDeleteDay_Click() {
    // Works only when the selected cell has a person.
    if (SelCellPatId <= 0 || refusedReadOnly()) {
        return;
    }
    const QString title = core::LoadText(1081);
    if (ui::MsgBox(core::LoadText(1317) + QStringLiteral(" :") + kLineBreak + kLineBreak +
                       core::LoadText(1094, {QStringLiteral("%s"), refdata::gTermPersonGenitive}),
                   ui::vbExclamation | ui::vbOKCancel, title) != ui::vbOK) {
        return;
    }
    booking::GridWriteService* service = gridWriteService();
    if (service == nullptr || !core::gDB_Open_Temp()) {
        return;
    }
    // Removes the person's appointments on gCurrentDate only.
    const booking::GridWriteResult result =
        service->deletePersonDay(SelCellPatId, core::gCurrentDate);
    if (!result.done()) {
        ui::MsgBox(result.reason, ui::vbExclamation, QStringLiteral("Error deleting appointments"));
    } else if (const int handled = result.rowsDeleted + result.rowsFreed; handled > 0) {
        ui::MsgBox(core::LoadText(1145, {QStringLiteral("%s"), QString::number(handled)}),
                   ui::vbInformation, title);
    }
    ActualizeTable(0);
}

// --- Presence marks ----------------------------------------------------------------------

qint32 FrmTerminliste::GetArrivalId(qint32 Kennummer) {
    // Returns 0 when the database won't open, no row has the id, or Arrival_Id is null.
    if (!core::gDB_Open_Temp()) {
        return 0;
    }
    db::Recordset rs = core::gDB.openRecordset(
        QStringLiteral("SELECT Arrival_Id FROM Termine WHERE Kennummer = ?"),
        db::RecordsetType::Snapshot, {vb::Variant::fromLong(Kennummer)});
    if (rs.eof()) {
        return 0;
    }
    const vb::Variant value = rs.value(QStringLiteral("Arrival_Id"));
    // The value is read as a double and truncated to qint32.
    return value.isNull() ? 0 : static_cast<qint32>(value.toDouble());
}

void FrmTerminliste::SetAnwesend(quint8 Anwesend) {
    // Marks the appointment held in gSelectedTerminId.
    const qint32 id = core::gSelectedTerminId;
    if (id <= 0 || refusedReadOnly()) {
        return;
    }
    booking::GridWriteService* service = gridWriteService();
    if (service == nullptr || !core::gDB_Open_Temp()) {
        return;
    }
    shown(service->setPresence(id, Anwesend), core::LoadText(1081));
    // Mark 1 refreshes with 0; any other mark refreshes on the appointment's id.
    ActualizeTable(Anwesend == 1 ? 0 : id);
}

void FrmTerminliste::menuAnwesend_Click(int Index) {
    // The menu index becomes the mark unchanged, truncated to quint8.
    SetAnwesend(static_cast<quint8>(Index));
}

// --- The clipboard -------------------------------------------------------------------------

void FrmTerminliste::CopyTerminToClipboard(qint32 Kennummer) {
    // text stays empty when there is no service, the id is not positive or the database won't
    // open; the clipboard is then cleared to empty and the confirmation still shows.
    booking::GridWriteService* service = gridWriteService();
    QString text;
    try {
        if (service != nullptr && Kennummer > 0 && core::gDB_Open_Temp()) {
            text = service->terminText(Kennummer);
        }
    } catch (const std::exception& error) {
        ui::MsgBox(QString::fromUtf8(error.what()), ui::vbExclamation);
        return;
    }
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
    ui::MsgBox(core::LoadText(2021), ui::vbOKOnly);
}

}  // namespace calendar

#include "persons/person_hand_over.h"

#include <QPointer>

#include "calendar/frm_terminliste.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "editor/frm_terminsuche.h"
#include "persons/person_import.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"

namespace persons {

qint32 gImportedPatId = 0;

calendar::ImportAnswer ImportPersonRecord(const QString& Text) {
    gImportedPatId = 0;
    // A database that can't be opened is told to the user in a box, which waits for as long
    // as it stays open: the sender is told first.
    calendar::ImportAnswer unopened{false, QStringLiteral("no database")};
    const HandOverTaking taking = TakeHandOverRecord(
        Text,
        [&unopened]() -> db::Database* {
            const bool opened = core::gDB_Open_Temp([&unopened](const QString& why) {
                unopened.reason = QStringLiteral("the database can't be opened: ") + why;
                calendar::AnswerHandOver(unopened);
            });
            return opened ? &core::gDB : nullptr;
        },
        core::gReadOnly, core::gHandOverCodePage);
    if (!taking.refusal.isEmpty())
        return {false, taking.refusal};
    if (!taking.stored)
        return unopened;
    const ImportResult& result = *taking.stored;
    switch (result.outcome) {
        case ImportOutcome::Found:
        case ImportOutcome::Added:
            gImportedPatId = result.Kennummer;
            break;
        case ImportOutcome::Refused:
            return {false, result.reason};
        case ImportOutcome::Failed: {
            // The sender hears of the failure before the user does.
            const calendar::ImportAnswer failed{false, result.reason};
            calendar::AnswerHandOver(failed);
            ui::MsgBox(result.reason, ui::vbExclamation,
                       QStringLiteral("Error while saving the contact details"));
            return failed;
        }
    }
    // The record is taken: the sender is told so now, not after the appointment below, which
    // can ask the user (an occupied cell) and wait for as long as the box stays open.
    const calendar::ImportAnswer taken{true, QString()};
    calendar::AnswerHandOver(taken);
    // The appointment opens on the cells selected in the calendar window, as its appointment
    // button opens one, and gets the person. A read-only workstation books nothing there, so
    // it goes straight to the appointment on the calendar's current date, as does a hand-over
    // whose cells opened no appointment.
    const QPointer<editor::FrmTerminsuche> editorWindow = &editor::frmTerminsuche();
    if (core::gMainWindowLoaded && !core::gReadOnly) {
        calendar::FrmTerminliste& calendarWindow = calendar::frmTerminliste();
        const ui::GridModel& g = calendarWindow.grid();
        calendarWindow.CreateCellTermin(g.row(), g.rowSel(), g.col(), g.colSel());
        core::RunPendingEvents();
        // The events may have closed the windows (a reload of the reference data): the
        // person is stored, but no appointment is open to take it.
        if (editorWindow == nullptr)
            return taken;
        if (editorWindow->isVisible()) {
            editorWindow->AddMainAdress(gImportedPatId, 0);
            return taken;
        }
    }
    editorWindow->CreateTermin(
        QString(), QString(),
        vb::Format(vb::Variant::fromDate(core::gCurrentDate), core::gDateFormat), QString(), -1,
        gImportedPatId, 0, -1);
    return taken;
}

}  // namespace persons

/*
 * The person window's command buttons: creating, saving and handing back a person, and opening the
 * appointment, birthday, invoicing, mail, help and category windows for the current one. Commands
 * that change data stop first in read-only mode, and most commands about the record stop with
 * ShowNameMissing while it has no name. Handing back saves the record, fills the program-wide
 * core::gPerson from the stored row, hides this window and passes the id to the window that opened
 * it.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>

#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/address_receiver.h"
#include "core/db_connection.h"
#include "core/external_program.h"
#include "core/help_topics.h"
#include "core/mail_link.h"
#include "core/pending_events.h"
#include "core/person_helpers.h"
#include "core/program_state.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "editor/frm_terminsuche.h"
#include "persons/frm_adressen.h"
#include "persons/frm_birthdays.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "refdata/reference_model.h"

namespace persons {

void FrmAdressen::btnNeu_Click() {
    if (refuseReadOnly())
        return;
    NewAdresse();
}

void FrmAdressen::cmdEditCategories_Click() {
    if (refuseReadOnly())
        return;
    if (calendar::configurationEditors().tableEditor)
        calendar::configurationEditors().tableEditor(QStringLiteral("AdrCategories"),
                                                     core::LoadText(1314));
}

void FrmAdressen::cmdSave_Click() {
    if (refuseReadOnly())
        return;
    if (IsEmptyAdresse()) {
        ShowNameMissing();
        return;
    }
    // Taken before the save: a new person has an id below 1, and the save leaves the new id in
    // CurrentAdrId, which ListNewPerson then uses.
    const bool adding = CurrentAdrId < 1;
    if (SaveAdresse(false)) {
        // Reruns the last search without activating an entry, so a changed name shows in the list;
        // a new person the search does not find is added by ListNewPerson.
        ShowSimilarRecordsX(LastSearchWhere, -1, false);
        if (adding)
            ListNewPerson(CurrentAdrId);
    }
}

void FrmAdressen::btnCopyToClipboard_Click() {
    if (IsEmptyAdresse())
        return;
    core::PersonRec stored;
    // Reads the stored row instead of the fields, so the clipboard gets the saved address block,
    // not unsaved edits.
    core::GetAdresse(0, stored, QLatin1String(core::kPersonTable), CurrentAdrId);
    QApplication::clipboard()->clear();
    QApplication::clipboard()->setText(stored.AddressBlock);
}

void FrmAdressen::btnTerminliste_Click() {
    if (IsEmptyAdresse()) {
        ShowNameMissing();
        return;
    }
    // With appointments on record the list opens; otherwise the user is asked whether to hand the
    // person over to make one.
    if (CurrentAdrId > 0 && core::gDB_Open_Temp() && CountPatTermine(core::gDB, CurrentAdrId) > 0) {
        calendar::frmTerminliste().ShowPatientenTermine(CurrentAdrId);
        return;
    }
    SSTab1->setCurrentIndex(0);
    tbEntry[0]->setFocus();
    const QString name = EntryText(1) + QLatin1Char(' ') + EntryText(0);
    // OK runs the same hand-over as a double click on the list.
    if (ui::MsgBox(core::LoadText(1351, {QStringLiteral("%s"), name}),
                   ui::vbOKCancel | ui::vbQuestion,
                   core::LoadText(293) + QLatin1Char(' ') + core::LoadText(294) + QLatin1Char(' ') +
                       name) == ui::vbOK)
        btnPassData_Click();
}

void FrmAdressen::btnPatWeek_Click() {
    if (IsEmptyAdresse()) {
        ShowNameMissing();
        return;
    }
    calendar::frmTerminliste().Show_Terminplan(QString(), 11, CurrentAdrId);
}

void FrmAdressen::btnTerminsuche_Click() {
    if (IsEmptyAdresse()) {
        ShowNameMissing();
        return;
    }
    editor::frmTerminsuche().CreateTermin(QString(), QString(), QString(), QString(), -1,
                                          CurrentAdrId, 0, -1);
}

void FrmAdressen::cmdBirthdays_Click() {
    ShowBirthdayList(0);
}

void FrmAdressen::cmdRechnung_Click() {
    // The invoicing program gets the person as its own argument, never through a shell.
    core::StartExternalProgram(core::gAppPath + core::gInvoiceProgram,
                               QStringLiteral("/patid=") + QString::number(CurrentAdrId));
}

void FrmAdressen::cmdSendMail_Click() {
    core::SendMailTo(EntryText(8), QString(), QString());
}

void FrmAdressen::btnHelp_Click() {
    core::ShowHelpTopic(QStringLiteral("frmAdressen.htm"));
}

void FrmAdressen::btnPassData_Click() {
    if (core::gReadOnly)
        return;
    // Focus leaves the entry boxes, and pending events run, so a box's lost-focus handling
    // finishes before the fields are checked and saved.
    FocusDummy->setFocus();
    core::RunPendingEvents();
    if (IsEmptyAdresse()) {
        ShowNameMissing();
        return;
    }
    if (!SaveAdresse(false))
        return;
    // A disabled person is saved but is not handed back.
    if (chkDisabled->isChecked()) {
        ui::MsgBox(core::LoadText(1316) + QLatin1Char('\n') + refdata::gTermPerson +
                       QLatin1Char(' ') + core::LoadText(1339),
                   ui::vbCritical);
        return;
    }
    core::GetAdresse(0, core::gPerson, QLatin1String(core::kPersonTable), CurrentAdrId);
    close();
    // caller_ is a QPointer, so a calling window that no longer exists reads as null; the
    // appointment search window then takes its place and is remembered as the caller.
    QWidget* receiver = caller_;
    if (!receiver) {
        receiver = &editor::frmTerminsuche();
        caller_ = receiver;
    }
    receiver->show();
    core::RunPendingEvents();
    // The id is copied into the lambda rather than read from the member inside it.
    const qint32 id = CurrentAdrId;
    ui::guarded([receiver, id] {
        // The appointment search window is told through its own method with an int flag, any other
        // window through core::AddressReceiver with a bool; a window that is neither receives
        // nothing.
        if (auto* editorWindow = qobject_cast<editor::FrmTerminsuche*>(receiver))
            editorWindow->AddMainAdress(id, 1);
        else if (auto* other = dynamic_cast<core::AddressReceiver*>(receiver))
            other->AddMainAdress(id, true);
    });
}

}  // namespace persons

// The data-care tab of the settings window: compacting, repair and backup of the database
// file, the clean-ups, the monitor of logged-in workstations and the shutdown of all. The
// commands themselves live in data_care_commands; the handlers pass what the boxes hold
// and show what comes back.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "booking/double_termine_command.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/workstation_name.h"
#include "editor/event_hooks.h"
#include "platform/db/base/db_error.h"
#include "platform/ui/prompts.h"
#include "platform/vb/format.h"
#include "settings/data_care_commands.h"
#include "settings/frm_vorgaben.h"
#include "settings/logged_in_stations.h"

namespace settings {

namespace {

constexpr int kMonitorMilliseconds = 3000;

QString dateText(vb::OleDate date) {
    return vb::Format(vb::Variant::fromDate(date), core::gDateTimeSecFormat);
}

// A read-only workstation changes nothing, the database file included.
bool refusedAsReadOnly() {
    if (!core::gReadOnly)
        return false;
    ui::MsgBox(core::LoadText(390), ui::vbCritical);
    return true;
}

}  // namespace

void FrmVorgaben::connectDataCare() {
    auto onClick = [this](QAbstractButton* control, void (FrmVorgaben::*handler)()) {
        connect(control, &QAbstractButton::clicked, this,
                editor::guardedHandler([this, handler] { (this->*handler)(); }));
    };
    onClick(btnDefragMDB, &FrmVorgaben::btnDefragMDB_Click);
    onClick(btnRepairMDB, &FrmVorgaben::btnRepairMDB_Click);
    onClick(btnDoBackup, &FrmVorgaben::btnDoBackup_Click);
    onClick(btnDeleteOldTermine, &FrmVorgaben::btnDeleteOldTermine_Click);
    onClick(cmdDeleteTerminDuplicates, &FrmVorgaben::cmdDeleteTerminDuplicates_Click);
    onClick(btnErasePatDuplicates, &FrmVorgaben::btnErasePatDuplicates_Click);
    onClick(cmdDeleteUnusedCustomers, &FrmVorgaben::cmdDeleteUnusedCustomers_Click);
    onClick(chkCheckForOnlineComputer, &FrmVorgaben::chkCheckForOnlineComputer_Click);
    onClick(btnShutdown, &FrmVorgaben::btnShutdown_Click);
    Timer1->setInterval(kMonitorMilliseconds);
    connect(Timer1, &QTimer::timeout, this, editor::guardedHandler([this] {
                if (!ui::gModalPromptOpen)
                    Timer1_Timer();
            }));
}

// The first step of compacting, repair and backup: the monitor must not read the file
// while the connection is closed.
void FrmVorgaben::switchMonitorOff() {
    if (chkCheckForOnlineComputer->isChecked()) {
        chkCheckForOnlineComputer->setChecked(false);
        chkCheckForOnlineComputer_Click();
        core::RunPendingEvents();
    }
}

void FrmVorgaben::btnDefragMDB_Click() {
    if (refusedAsReadOnly())
        return;
    switchMonitorOff();
    const vb::OleDate stored = DefragDatabaseCommand(core::DatabasePathOfName(tbDBName->text()));
    if (stored > 0)
        lbLastDefragDate->setText(dateText(stored));
}

void FrmVorgaben::btnRepairMDB_Click() {
    if (refusedAsReadOnly())
        return;
    switchMonitorOff();
    // A name relative to the program folder, as a start without a database shows it, names the
    // file there, not in the folder the program was started from.
    const vb::OleDate stored = RepairDatabaseCommand(core::DatabasePathOfName(tbDBName->text()));
    if (stored > 0)
        lbLastRepairDate->setText(dateText(stored));
}

void FrmVorgaben::btnDoBackup_Click() {
    if (refusedAsReadOnly())
        return;
    switchMonitorOff();
    const BackupDone done = BackupDatabaseCommand(chkBackupDate2FileName->isChecked());
    if (done.date > 0) {
        lbLastBackupSavedDate->setText(dateText(done.date));
        lbLastBackupSavedOnStation->setText(core::gStationName);
        lbBackupPath->setText(done.target);
    }
}

void FrmVorgaben::btnDeleteOldTermine_Click() {
    if (refusedAsReadOnly())
        return;
    if (DeleteOldTermineCommand(tbDeleteOldTerminSecurityDistanceDays->text(),
                                tbCopyMusterDatum->text()))
        lbObsoleteTermineCount->setText(ObsoleteTermineCountText(tbCopyMusterDatum->text()));
}

void FrmVorgaben::cmdDeleteTerminDuplicates_Click() {
    if (refusedAsReadOnly())
        return;
    booking::DeleteDoubleTermine();
}

void FrmVorgaben::btnErasePatDuplicates_Click() {
    if (refusedAsReadOnly())
        return;
    if (ErasePatDuplicates() != 0)
        lbPatCount->setText(PersonCountText());
}

void FrmVorgaben::cmdDeleteUnusedCustomers_Click() {
    if (refusedAsReadOnly())
        return;
    if (DeleteUnusedCustomersCommand())
        lbPatCount->setText(PersonCountText());
}

void FrmVorgaben::chkCheckForOnlineComputer_Click() {
    if (!core::gDBOpenOK)
        return;
    if (!chkCheckForOnlineComputer->isChecked()) {
        Timer1->stop();
        return;
    }
    if (!core::gDB_Open_Temp())
        return;
    Timer1->start();
    Timer1_Timer();
}

void FrmVorgaben::Timer1_Timer() {
    // The list is read anew on every tick; nothing stays open in between.
    QStringList names;
    try {
        if (!core::gDB_Open_Temp())
            return;
        names = LoggedInStations(core::gDB);
    } catch (const db::DbError&) {
        return;  // this tick changes nothing; the next one tries again
    }
    ++onlineTicks_;
    lbOnlineComputers->setText(OnlineStationsCaption(onlineTicks_, names, core::gStationName));
}

void FrmVorgaben::btnShutdown_Click() {
    if (refusedAsReadOnly())
        return;
    if (ShutdownAllCommand(chkShutdownAll_includingThisOne->isChecked()) &&
        chkCheckForOnlineComputer->isChecked())
        chkCheckForOnlineComputer_Click();
}

}  // namespace settings

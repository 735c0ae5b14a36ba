// Saving the settings window: the settings file, this workstation's Stations row and the
// program-wide preferences, then the start runs again with them.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/pending_events.h"
#include "core/preferences.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "core/workstation_name.h"
#include "editor/control_colors.h"
#include "platform/db/database.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "refdata/reference_loader.h"
#include "settings/frm_vorgaben.h"
#include "settings/station_profile.h"

namespace settings {

namespace {

vb::Variant boolean(const QCheckBox* box) {
    return vb::Variant(box->isChecked());
}

// -1 when ticked, 0 when not, as an integer.
vb::Variant flagNumber(const QCheckBox* box) {
    return vb::Variant::fromInteger(box->isChecked() ? -1 : 0);
}

int selectedOption(const std::array<QRadioButton*, 3>& options) {
    for (int i = 0; i < 3; ++i)
        if (options[i]->isChecked())
            return i;
    return -1;
}

qint32 clampedNumber(const QString& text, qint32 low, qint32 high) {
    return static_cast<qint32>(std::clamp(vb::Val(text), double(low), double(high)));
}

// Closes the calendar, the appointment and the person window, which hold the settings
// in force, so that the start that follows the save builds them anew.
void unloadMainWindows() {
    ui::gUnloadingAll = true;
    for (const char* name : {"frmTerminliste", "frmTerminsuche", "frmAdressen"})
        ui::unloadForm(ui::findForm(QString::fromLatin1(name)));
    for (int i = 0; i < 3; ++i)
        core::RunPendingEvents();
    ui::gUnloadingAll = false;
}

}  // namespace

SettingsValues FrmVorgaben::currentValues() const {
    SettingsValues values;
    const auto pref = [&values](const char* key, const vb::Variant& value) {
        values.append({SettingStore::Preference, QString::fromLatin1(key), value});
    };
    const auto station = [&values](const char* key, const vb::Variant& value) {
        values.append({SettingStore::Station, QString::fromLatin1(key), value});
    };
    // The workstation's row.
    if (listStations->currentIndex() >= 0)
        station("Kennummer", vb::Variant::fromLong(listStations->currentData().toInt()));
    station("ReadOnly", boolean(chkStation_is_ReadOnly));
    station("DesktopLink", flagNumber(chkCreateDesktopLink));
    station("Autostart", flagNumber(chkCreateAutostartLink));
    if (listStartupForm->currentIndex() >= 0)
        station("StartupForm", vb::Variant::fromInteger(listStartupForm->currentData().toInt()));
    station("ShowBirthdays_on_startup", flagNumber(chkShowBirthdays_on_startup));
    station("DB_keep_closed", boolean(chkDB_keep_closed));

    // The preferences, in the order they are saved.
    const QString pattern = tbCopyMusterDatum->text();
    if (vb::IsDate(vb::Variant(pattern)))
        pref("CopyMusterDatum",
             vb::Variant::fromDate(core::GetWeekStart(vb::CDate(vb::Variant(pattern)))));
    pref("BearbeiterSubscriptionRequired", boolean(chkBearbeiterSubscriptionRequired));
    pref("PatsDisabled", vb::Variant(!chkPatsEnabled->isChecked()));
    pref("AllowCollisions", boolean(chkAllowCollisions));
    pref("PatSimultaneousProhibit", boolean(chkPatSimultaneousProhibit));
    pref("DeleteBasicCustomer", boolean(chkDeleteBasicCustomer));
    pref("Anrede_im_Tagesplan", boolean(chkAnrede_im_Tagesplan));
    pref("Telefon_im_Tagesplan", boolean(chkTel_im_Tagesplan));
    pref("KdNr_im_Tagesplan", boolean(chkKdNr_im_Tagesplan));
    pref("Geburtsdatum_im_Tagesplan", boolean(chkGebDat_im_Tagesplan));
    pref("Adr_im_Tagesplan", boolean(chkAdr_im_Tagesplan));
    pref("PersInfo_im_Tagesplan", boolean(chkPersInfo_im_Tagesplan));
    pref("Bearbeiter_im_Tagesplan", boolean(chkBearbeiter_im_Tagesplan));
    pref("Appointmentinfo_im_Tagesplan", boolean(chkTerminnotiz_im_Tagesplan));
    pref("PatTerminDruckOhneRaum", boolean(chkPatTerminDruckOhneRaum));
    pref("UserUsername_as_Computername", boolean(chkUserUsername_as_Computername));
    pref("Hide_XXXXX_Cols", boolean(chkHide_XXXXX_Cols));
    pref("UseMilitaryTime", boolean(chkMilitaryTime));
    pref("HourSeparatorLinesVisible", boolean(chkHourSeparatorLinesVisible));
    pref("AlarmRepeat", boolean(chkAlarmRepeat));
    pref("TableToolTipsEnabled", boolean(chkTableToolTipsEnabled));
    pref("DayTableFontSize", vb::Variant::fromByte(clampedNumber(tbFontSize->text(), 0, 255)));
    pref("PrintFontSize",
         vb::Variant::fromByte(clampedNumber(GuardPrintFontSize(tbPrintFontSize->text()), 0, 255)));
    if (const int option = selectedOption(optFillSubCellDetails); option >= 0)
        pref("FillSubsequentCelldetails", vb::Variant::fromByte(option));
    pref("NormalTerminColor",
         vb::Variant::fromLong(NormalTerminColorToSave(editor::backColor(lbNormalTerminColor))));
    pref("TableFixedRowColBackColor",
         vb::Variant::fromLong(editor::backColor(lbTableFixedRowColBackColor)));
    pref("FontColorAutomatic", boolean(chkFontColorAutomatic));
    // An untouched password box keeps the stored form; a changed one holds the new
    // password as typed until saving turns it into its stored form, which drops the blanks at
    // its ends as the check drops them from what is typed there.
    const bool passwordTyped =
        tbPassword->isModified() && tbPassword->text() != QString::fromUtf8(kPasswordPlaceholder);
    pref("AdminPW", vb::Variant(passwordTyped ? tbPassword->text() : core::gAdminPW));
    pref("PrintHeaderEnabled", boolean(chkPrintHeader));
    pref("PrinterLeftOffset", vb::Variant::fromLong(OffsetToSave(tbPrinterLeftOffset->text())));
    pref("PrinterTopOffset", vb::Variant::fromLong(OffsetToSave(tbPrinterTopOffset->text())));
    pref("PrintTextWrapLen",
         vb::Variant::fromInteger(clampedNumber(tbPrintTextWrapLen->text(), -32768, 32767)));
    pref("BackupDate2FileName", flagNumber(chkBackupDate2FileName));
    if (const int option = selectedOption(optBackupReminder); option >= 0)
        pref("BackupReminder", vb::Variant::fromByte(option));
    pref("AlarmSoundFile", vb::Variant(AlarmSoundToSave(tbAlarmSoundFile->text())));
    return values;
}

void FrmVorgaben::btnSave_Click() {
    if (restrictedToBackup_)
        return;
    const SettingsValues changed = ChangedSettings(loaded_, currentValues());
    const vb::Variant profile =
        SettingOf(changed, SettingStore::Station, QStringLiteral("Kennummer"));
    // Another workstation's profile may be taken only while no one works with it.
    if (core::gDBOpenOK && !profile.isEmpty() && core::gDB_Open_Temp()) {
        const QString user = ProfileUser(core::gDB, vb::CLng(profile), core::gStationName);
        if (!user.isEmpty()) {
            ui::MsgBox(core::LoadText(1809, {QStringLiteral("%s1"), listStations->currentText(),
                                             QStringLiteral("%s2"), user}),
                       ui::vbExclamation);
            return;
        }
    }

    if (core::gDBOpenOK)
        unloadMainWindows();
    core::SetDatabaseFromInput(tbDBName->text());
    // Always the file under the program's own name, also after the fallback was read.
    core::WriteIniFile(core::SettingsFilePath());
    if (core::gDBOpenOK) {
        if (!core::gDB_Open_Temp())
            return;  // reported; the window stays open
        if (!saveStationRow(changed))
            return;  // reported; the window stays open and unsaved
        for (const SettingValue& entry : changed) {
            if (entry.store != SettingStore::Preference)
                continue;
            vb::Variant value = entry.value;
            if (entry.key == QLatin1String("AdminPW"))
                value = vb::Variant(core::EncodeAdminPW(value.toString()));
            ApplyPreference(entry.key, value);
            core::SavePreference(entry.key, value, PreferenceType(entry.key));
        }
        core::InitGlobalTexts();
        refdata::FillResourceArrays();
    }
    SettingsSaved = true;
    close();
}

bool FrmVorgaben::saveStationRow(const SettingsValues& changed) {
    core::gReadOnly = chkStation_is_ReadOnly->isChecked();
    core::gDB_keep_closed = chkDB_keep_closed->isChecked();
    if (listStartupForm->currentIndex() >= 0)
        core::gStartupForm = static_cast<qint16>(listStartupForm->currentData().toInt());
    if (listStations->currentIndex() < 0)
        return true;  // no profile chosen: the row is not written

    StationRowChange change;
    change.oldId = core::gStationId;
    change.newId = listStations->currentData().toInt();
    change.machineName = core::gStationName;
    // A new profile takes every value of the window; the own row only what changed.
    const SettingsValues& columns = change.newId != change.oldId ? currentValues() : changed;
    for (const SettingValue& entry : columns)
        if (entry.store == SettingStore::Station && entry.key != QLatin1String("Kennummer"))
            change.columns.append({entry.key, entry.value});

    // A database error reaches the window's error box; nothing of the row is written.
    const QString user = ApplyStationRowChange(core::gDB, change);
    if (!user.isEmpty()) {
        ui::MsgBox(core::LoadText(1809, {QStringLiteral("%s1"), listStations->currentText(),
                                         QStringLiteral("%s2"), user}),
                   ui::vbExclamation);
        return false;
    }
    if (change.newId != change.oldId) {
        core::gStationId = change.newId;
        core::gStationDisplayName = listStations->currentText();
    }
    return true;
}

void FrmVorgaben::tbPrintFontSize_LostFocus() {
    tbPrintFontSize->setText(GuardPrintFontSize(tbPrintFontSize->text()));
}

void FrmVorgaben::tbPrintTextWrapLen_LostFocus() {
    tbPrintTextWrapLen->setText(GuardPrintTextWrapLen(tbPrintTextWrapLen->text()));
}

}  // namespace settings

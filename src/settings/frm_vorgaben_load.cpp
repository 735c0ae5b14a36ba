// The loading of the settings window: captions, the installation status and every stored
// value in its control.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include "core/admin_lock.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/preferences.h"
#include "core/program_file.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/settings_file.h"
#include "core/station_registration.h"
#include "core/table_checks.h"
#include "core/texts.h"
#include "core/window_utils.h"
#include "core/workstation_name.h"
#include "editor/control_colors.h"
#include "platform/os/network_path.h"
#include "platform/os/program_copy.h"
#include "platform/ui/scope_guard.h"
#include "platform/vb/format.h"
#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "settings/data_cleanups.h"
#include "settings/frm_vorgaben.h"

namespace settings {

namespace {

using core::LoadText;

// Setting a box from code does not emit clicked, so the launcher handlers, which listen to
// clicked, do not run for values filled in here.
void tick(QCheckBox* box, bool on) {
    box->setChecked(on);
}

// An index outside 0..2, such as a stored -1 or 3, selects no button and leaves the group as
// designed; saving then skips that option, because no button is checked.
void selectOption(const std::array<QRadioButton*, 3>& options, int index) {
    if (index >= 0 && index < 3)
        options[index]->setChecked(true);
}

}  // namespace

// Every caption comes from the text table. The window title joins text 1710, the program title and
// the version, with a blank between each.
void FrmVorgaben::setCaptions() {
    setWindowTitle(LoadText(1710) + QLatin1Char(' ') + core::gTitle + QLatin1Char(' ') +
                   core::gVersion);
    SSTab1->setTabText(kTabGeneral, LoadText(1311));
    SSTab1->setTabText(kTabWorkstation, LoadText(1017));
    SSTab1->setTabText(kTabDataCare, LoadText(1711));
    SSTab1->setTabText(kTabAppointments, LoadText(293));
    btnHelp->setText(LoadText(177));
    btnSave->setText(LoadText(271));
    btnClose->setText(LoadText(270));

    // The user-defined terms for persons and for one person fill the %s placeholders of the texts
    // below, so renaming the term changes these captions.
    const QString persons = refdata::gTermPersons;
    const QString person = refdata::gTermPerson;
    // The colon carries a leading blank, so a label reads "text :".
    const QString colon = QStringLiteral(" :");
    // Each pair names a label by its place in Label1 and gives its text. The indexes do not follow
    // the list order, and any label not named here keeps its design caption.
    const std::pair<int, QString> labels[] = {
        {0, LoadText(1756)},
        {42, LoadText(341)},
        {30, LoadText(1740)},
        {1, LoadText(1742)},
        {3, QLatin1Char('(') + LoadText(1743) + QLatin1Char(')')},
        {20, LoadText(1750) + colon},
        {21, LoadText(1752)},
        {4, LoadText(1753) + colon},
        {25, LoadText(1803) + colon},
        {9, LoadText(1804) + colon},
        {10, LoadText(1754)},
        {15, LoadText(1719) + colon},
        {12, LoadText(1722)},
        {17, LoadText(1723)},
        {23, LoadText(1721)},
        {44, LoadText(1724)},
        {13, LoadText(1716)},
        {16, LoadText(1717)},
        {14, LoadText(1735)},
        {26, LoadText(1732)},
        {8, LoadText(1733)},
        {24, LoadText(1734, {QStringLiteral("%s"), persons})},
        {28, LoadText(1795) + colon},
        {22, LoadText(1749)},
        {18, LoadText(2020)},
        {11, LoadText(2001)},
        {27, LoadText(1747)},
        {29, LoadText(1748)},
        {6, LoadText(1741)},
        {7, LoadText(1744)},
        {2, LoadText(1755)},
        {56, LoadText(1745)},
        {5, LoadText(1012)},
    };
    for (const auto& [index, text] : labels)
        Label1.at(index)->setText(text);

    btnSearchDB_Path->setText(LoadText(184));
    chkDB_keep_closed->setText(LoadText(1781));
    btnEditPrintHeader->setText(LoadText(240));
    chkPrintHeader->setText(LoadText(1746));
    btnEdit_GUI_Terms->setText(LoadText(240));
    btnSearchNetworkExePath->setText(LoadText(184));
    btnMoveInstallationToNetwork->setText(LoadText(1751));

    chkUserUsername_as_Computername->setText(LoadText(1805));
    btnStations->setText(LoadText(1515));
    chkShowBirthdays_on_startup->setText(LoadText(1405));
    chkStation_is_ReadOnly->setText(LoadText(1762));
    chkCreateDesktopLink->setText(LoadText(1760));
    chkCreateAutostartLink->setText(LoadText(1761));

    Frame1->setTitle(LoadText(1718));
    btnDoBackup->setText(LoadText(1712));
    chkBackupDate2FileName->setText(LoadText(1720));
    // The three reminder options take consecutive texts: 1725, 1726 and 1727.
    for (int i = 0; i < 3; ++i)
        optBackupReminder[i]->setText(LoadText(1725 + i));
    Frame2->setTitle(LoadText(1711));
    lbDatacareHint->setText(LoadText(1715));
    btnDefragMDB->setText(LoadText(1714));
    btnRepairMDB->setText(LoadText(1713));
    btnDeleteOldTermine->setText(LoadText(1731));
    cmdDeleteTerminDuplicates->setText(LoadText(1730));
    chkCheckForOnlineComputer->setText(LoadText(1759));
    btnShutdown->setText(LoadText(1757));
    chkShutdownAll_includingThisOne->setText(LoadText(1758));

    // The placeholder and its value are reused for both texts that name persons, 1770 and 1900.
    const QString personsPair[] = {QStringLiteral("%s"), persons};
    // Wraps a column name into text 1771. For a persons term "Patienten", id 1773 gives 1771 with
    // %s replaced by "Patienten " plus text 1773.
    const auto inSchedules = [&](const QString& what) {
        return LoadText(1771, {QStringLiteral("%s"), what});
    };
    chkPatsEnabled->setText(LoadText(1770, {personsPair[0], personsPair[1]}));
    const std::pair<QCheckBox*, int> personColumns[] = {{chkAnrede_im_Tagesplan, 334},
                                                        {chkTel_im_Tagesplan, 1773},
                                                        {chkAdr_im_Tagesplan, 1774},
                                                        {chkGebDat_im_Tagesplan, 1775},
                                                        {chkPersInfo_im_Tagesplan, 1334}};
    // These columns describe the person, so the plural persons term goes before each column's own
    // text.
    for (const auto& [box, id] : personColumns)
        box->setText(inSchedules(persons + QLatin1Char(' ') + LoadText(id)));
    // The customer-number column puts the singular person term into text 1335 instead.
    chkKdNr_im_Tagesplan->setText(inSchedules(LoadText(1335, {QStringLiteral("%s"), person})));
    const std::pair<QCheckBox*, int> columns[] = {{chkBearbeiter_im_Tagesplan, 1777},
                                                  {chkTerminnotiz_im_Tagesplan, 1785},
                                                  {chkTableToolTipsEnabled, 1778},
                                                  {chkHourSeparatorLinesVisible, 1779}};
    for (const auto& [box, id] : columns)
        box->setText(inSchedules(LoadText(id)));
    chkTableToolTipsEnabled->setToolTip(LoadText(1791));
    chkPatTerminDruckOhneRaum->setText(LoadText(
        1790, {QStringLiteral("%s1"), persons, QStringLiteral("%s2"), refdata::gTermRoom}));
    const std::pair<QCheckBox*, int> options[] = {{chkBearbeiterSubscriptionRequired, 1792},
                                                  {chkHide_XXXXX_Cols, 1793},
                                                  {chkAllowCollisions, 1789},
                                                  {chkAlarmRepeat, 1780},
                                                  {chkFontColorAutomatic, 1851},
                                                  {chkMilitaryTime, 1769}};
    for (const auto& [box, id] : options)
        box->setText(LoadText(id));
    chkPatSimultaneousProhibit->setText(LoadText(1900, {personsPair[0], personsPair[1]}));
    chkDeleteBasicCustomer->setText(LoadText(1910, {QStringLiteral("%s"), person}));
    // The first fill option has " ||" appended to its caption.
    optFillSubCellDetails[0]->setText(LoadText(1796) + QStringLiteral(" ||"));
    optFillSubCellDetails[1]->setText(LoadText(1797));
    optFillSubCellDetails[2]->setText(
        LoadText(1798, {QStringLiteral("%s"), refdata::gTermMethods}));
    btnShowMusterWoche->setText(LoadText(241));
    btnTextbausteine->setText(LoadText(240));
    btnWeekdays->setText(LoadText(1765));
    cmdPlayAlarmSound->setToolTip(LoadText(1008));
    cmdSearchAlarmSoundPath->setToolTip(LoadText(1009));
}

// Fills lbInstallStatus. The first line comes from text 1800 with 1801 or 1802 in its place; when
// the program file and a valid time exist, the path, the version and the build time follow.
void FrmVorgaben::showInstallStatus() {
    // The start's own rule: an installation that is not known to lie on this computer's disk
    // runs from a copy here (platform/os/program_copy.h), and is told as lying in the network.
    const bool onNetwork = !os::IsOnLocalDisk(core::gAppPath);
    lbInstallStatus->setText(
        LoadText(1800, {QStringLiteral("%s"), LoadText(onNetwork ? 1801 : 1802)}));
    const QFileInfo program(core::ProgramFilePath());
    // The version line tells the program that runs: the local copy where it runs from one.
    const QFileInfo running(os::runningProgramFile());
    // The build time is the modification time of the running file, not of the configured program
    // file.
    const QDateTime built = running.lastModified();
    // A missing program file or an unreadable time ends here, so only the first line shows.
    if (!program.exists() || !built.isValid())
        return;  // the first line alone
    // Lines are separated by CR LF. The time goes through an OLE date into a Variant, so it prints
    // in that Variant's date format.
    QString text = lbInstallStatus->text() + QStringLiteral("\r\n") + program.absoluteFilePath() +
                   QStringLiteral("\r\nVersion ") + core::gVersion +
                   QStringLiteral(" erstellt am ") +
                   vb::Variant::fromDate(vb::toOleDate(built)).toString();
    // When the running file is another file, for example a local copy, its path is added as one
    // more line.
    if (running.canonicalFilePath() != program.canonicalFilePath())
        text += QStringLiteral("\r\n") + running.absoluteFilePath();
    lbInstallStatus->setText(text);
}

void FrmVorgaben::Form_Load() {
    setCaptions();
    SSTab1->setCurrentIndex(kTabGeneral);
    // For the rest of the load gIgnoreEvents is true, so handlers that check it, such as the
    // launcher boxes, return at once.
    ui::ValueGuard ignoreEvents(core::gIgnoreEvents, true);

    showInstallStatus();
    // Runs before the database check because it disables the move itself when no database is open.
    offerInstallationMove();
    // Records whether the window was opened while a database was open.
    openedWithADatabase_ = core::gDBOpenOK;
    if (!core::gDBOpenOK) {
        // Without a database the configured name is offered whole, so that a save that
        // changes nothing keeps it.
        tbDBName->setText(core::gDBName);
        btnShutdown->hide();
        chkShutdownAll_includingThisOne->hide();
        chkCheckForOnlineComputer->hide();
        // The sub-editors and the console need the database.
        for (QWidget* command : std::initializer_list<QWidget*>{
                 btnEditPrintHeader, btnEdit_GUI_Terms, btnStations, cmdSQL, btnTextbausteine,
                 btnWeekdays, btnShowMusterWoche})
            command->setEnabled(false);
        // The snapshot is taken on this early return as well, so that a save without a database
        // compares with what was shown.
        loaded_ = currentValues();
        return;
    }
    // With an open database the box shows gDBPath rather than gDBName.
    tbDBName->setText(core::gDBPath);
    lbBackupPath->setText(core::gBackupPath);
    lbComputerName->setText(core::GetMachineName());
    lbSystemUserName->setText(core::gWindowsUser);
    Fill_StationList();
    Fill_StartupFormList();
    showPreferences();
    // The stored dates, the backup flag, the station row and the counts are read only when this
    // call reports success.
    if (core::gDB_Open_Temp()) {
        // A date never stored reads as 0 (30 December 1899): the work was never done and
        // the field stays empty.
        const auto date = [](const char* key) {
            // A value that is Null or stored as 0 both give an empty label.
            const vb::Variant value = core::GetPreference(QString::fromLatin1(key), 8, 0);
            return value.isNull() || value.toDouble() == 0.0 ? QString() : value.toString();
        };
        lbLastBackupSavedDate->setText(date("LastBackupSavedDate"));
        lbLastBackupSavedOnStation->setText(
            core::GetPreference(QStringLiteral("LastBackupSavedOnStation"), 10, 0).toString());
        lbLastDefragDate->setText(date("LastDefragDate"));
        lbLastRepairDate->setText(date("LastRepairDate"));
        tick(chkBackupDate2FileName,
             core::GetPreference(QStringLiteral("BackupDate2FileName"), 1, 0).toBool());
        // Runs after Fill_StationList and after the preferences have filled the boxes, so values
        // from the row override the boxes they cover.
        readStationRow();
        // Runs after showPreferences, which filled tbCopyMusterDatum, so the count of old
        // appointments uses the stored pattern week.
        showCounts();
    }
    // What saving compares with: only what the user changes from here on is written.
    loaded_ = currentValues();
}

// Copies the program-wide globals into their controls. Every value that currentValues saves back
// starts here.
void FrmVorgaben::showPreferences() {
    using namespace core;
    const std::pair<QCheckBox*, bool> flags[] = {
        {chkPatsEnabled, !gPatsDisabled},
        {chkBearbeiterSubscriptionRequired, gBearbeiterSubscriptionRequired},
        {chkAllowCollisions, gAllowCollisions},
        {chkPatSimultaneousProhibit, gPatSimultaneousProhibit},
        {chkDeleteBasicCustomer, gDeleteBasicCustomer},
        {chkAnrede_im_Tagesplan, gAnrede_im_Tagesplan},
        {chkTel_im_Tagesplan, gTelefon_im_Tagesplan},
        {chkKdNr_im_Tagesplan, gKdNr_im_Tagesplan},
        {chkGebDat_im_Tagesplan, gGeburtsdatum_im_Tagesplan},
        {chkAdr_im_Tagesplan, gAdr_im_Tagesplan},
        {chkPersInfo_im_Tagesplan, gPersInfo_im_Tagesplan},
        {chkBearbeiter_im_Tagesplan, gBearbeiter_im_Tagesplan},
        {chkTerminnotiz_im_Tagesplan, gAppointmentinfo_im_Tagesplan},
        {chkPatTerminDruckOhneRaum, gPatTerminDruckOhneRaum},
        {chkUserUsername_as_Computername, gUserUsername_as_Computername},
        {chkHide_XXXXX_Cols, gHide_XXXXX_Cols},
        {chkMilitaryTime, gUseMilitaryTime},
        {chkHourSeparatorLinesVisible, gHourSeparatorLinesVisible},
        {chkAlarmRepeat, gAlarmRepeat},
        {chkTableToolTipsEnabled, gTableToolTipsEnabled},
        {chkFontColorAutomatic, gFontColorAutomatic},
        {chkPrintHeader, gPrintHeaderEnabled},
    };
    // Shown as patients enabled, the inverse of gPatsDisabled; currentValues inverts it again when
    // saving.
    for (const auto& [box, on] : flags)
        tick(box, on);
    tbFontSize->setText(QString::number(gDayTableFontSize));
    tbPrintFontSize->setText(QString::number(gPrintFontSize));
    // A wrap length of 0 or less is shown as an empty box.
    tbPrintTextWrapLen->setText(gPrintTextWrapLen > 0 ? QString::number(gPrintTextWrapLen)
                                                      : QString());
    tbPrinterLeftOffset->setText(OffsetShown(gPrinterLeftOffset));
    tbPrinterTopOffset->setText(OffsetShown(gPrinterTopOffset));
    // A stored value outside 0..2 selects nothing, and FillSubsequentCelldetails is then not
    // saved.
    selectOption(optFillSubCellDetails, gFillSubsequentCelldetails);
    editor::setBackColor(lbNormalTerminColor, gNormalTerminColor);
    editor::setBackColor(lbTableFixedRowColBackColor, gTableFixedRowColBackColor);
    tbCopyMusterDatum->setText(vb::Format(vb::Variant::fromDate(gCopyMusterDatum), gDateFormat));
    tbAlarmSoundFile->setText(AlarmSoundShown(gAlarmSoundFile));
    selectOption(optBackupReminder, gBackupReminder);
    tick(chkDB_keep_closed, gDB_keep_closed);
    // The password can't be shown: the box tells only that one is set.
    tbPassword->setText(gAdminPW.isEmpty() ? QString() : QString::fromUtf8(kPasswordPlaceholder));
    // With the flag false, currentValues treats the box as untouched and saves gAdminPW instead of
    // the placeholder.
    tbPassword->setModified(false);
}

// Reads this workstation's Stations row, matched on Kennummer = gStationId. A missing table or row
// leaves the four boxes unchanged.
void FrmVorgaben::readStationRow() {
    try {
        if (!core::TableExists(QStringLiteral("Stations")))
            return;
        db::Recordset row = core::gDB.openRecordset(
            QStringLiteral("SELECT * FROM Stations WHERE Kennummer = ?"),
            db::RecordsetType::Snapshot, {vb::Variant::fromLong(core::gStationId)});
        if (row.eof())
            return;
        const std::pair<QCheckBox*, const char*> boxes[] = {
            {chkStation_is_ReadOnly, "ReadOnly"},
            {chkCreateDesktopLink, "DesktopLink"},
            {chkCreateAutostartLink, "Autostart"},
            {chkShowBirthdays_on_startup, "ShowBirthdays_on_startup"}};
        // A Null column leaves its box unchanged. Any nonzero number ticks it, so the -1 written
        // by flagNumber and a 1 both count as on.
        for (const auto& [box, column] : boxes) {
            const vb::Variant value = row.value(QString::fromLatin1(column));
            if (!value.isNull())
                tick(box, value.toDouble() != 0);
        }
    } catch (const std::exception&) {
        // The boxes keep their design state; the window still opens.
    }
}

// Each count runs its own query. A failure affects only its own label, and the other count still
// runs.
void FrmVorgaben::showCounts() {
    // A count that can't be read leaves its label in its design state.
    const auto count = [](QLabel* label, const QString& sql) {
        try {
            db::Recordset rs = core::gDB.openRecordset(sql, db::RecordsetType::Snapshot);
            label->setText(rs.value(QStringLiteral("myRecordCount")).toString());
        } catch (const std::exception&) {
        }
    };
    // Counts the appointments that GetOldTermineFilter(1) selects, using the pattern week
    // currently in tbCopyMusterDatum.
    count(lbObsoleteTermineCount, QStringLiteral("SELECT Count(*) AS myRecordCount FROM Termine ") +
                                      GetOldTermineFilter(1) + QLatin1Char(';'));
    count(lbPatCount, QStringLiteral("SELECT Count(*) AS myRecordCount FROM Patienten;"));
}

// Empty names are skipped, so a row's position can differ from the station id it holds as data.
// For example, names A, "", C with gStationId 2 give rows A and C, and row 1 is chosen.
void FrmVorgaben::Fill_StationList() {
    listStations->clear();
    int chosen = -1;
    for (int id = 0; id < refdata::gStationNames.size(); ++id) {
        const QString& name = refdata::gStationNames.at(id);
        if (name.isEmpty())
            continue;
        listStations->addItem(name, id);
        if (id == core::gStationId)
            chosen = listStations->count() - 1;
    }
    // When no listed id matches gStationId, chosen stays -1 and nothing is selected. Saving then
    // writes no Kennummer and no station row.
    listStations->setCurrentIndex(chosen);
}

// Each page is stored with its index plus one as item data, so the first page has the value 1.
void FrmVorgaben::Fill_StartupFormList() {
    listStartupForm->clear();
    for (int id = 0; id < refdata::gPages.size(); ++id) {
        if (!refdata::gPages.at(id).Name.isEmpty())
            listStartupForm->addItem(refdata::gPages.at(id).Name, id + 1);
    }
    // findData returns -1 when gStartupForm matches no page, leaving nothing selected.
    // saveStationRow then keeps gStartupForm unchanged.
    listStartupForm->setCurrentIndex(listStartupForm->findData(int(core::gStartupForm)));
}

// Reads the pattern week from the box as it stands now, so the filter follows a date that has been
// typed but not yet saved.
QString FrmVorgaben::GetOldTermineFilter(int N) const {
    return settings::GetOldTermineFilter(N, PatternWeekOf(tbCopyMusterDatum->text()));
}

}  // namespace settings

#include "app/program_start.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>
#include <memory>

#include "app/program_place.h"
#include "app/subsystem_wiring.h"
#include "booking/booking_state.h"
#include "calendar/calendar_services.h"
#include "calendar/command_line_commands.h"
#include "calendar/day_note.h"
#include "calendar/desk_entries.h"
#include "calendar/frm_terminliste.h"
#include "calendar/hand_over.h"
#include "core/admin_lock.h"
#include "core/backup_reminder.h"
#include "core/data_storage_test.h"
#include "core/db_connection.h"
#include "core/file_utils.h"
#include "core/help_topics.h"
#include "core/person_birthdays.h"
#include "core/preferences.h"
#include "core/program_end.h"
#include "core/program_file.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/schema_update.h"
#include "core/settings_file.h"
#include "core/shell_open.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "core/table_checks.h"
#include "core/texts.h"
#include "core/try_again_box.h"
#include "core/unreachable_database.h"
#include "core/workstation_name.h"
#include "platform/claim/work_file_list.h"
#include "platform/db/base/db_error.h"
#include "platform/db/shared_read.h"
#include "platform/os/file_lookup.h"
#include "platform/os/file_patterns.h"
#include "platform/os/local_instance.h"
#include "platform/os/network_path.h"
#include "platform/os/program_copy.h"
#include "platform/os/system_info.h"
#include "platform/ui/error_boundary.h"
#include "platform/ui/form_registry.h"
#include "platform/ui/prompts.h"
#include "platform/vb/conversions.h"
#include "refdata/reference_loader.h"
#include "settings/frm_vorgaben.h"

namespace app {

QString gStartCommandLine;

namespace {

QString& commandLineOverride() {
    static QString text;
    return text;
}

QString& keyOverride() {
    static QString key;
    return key;
}

// The command line runs with the first start that reaches the start view; the starts
// that follow the settings window's save must not book or open it again.
bool& commandLineDone() {
    static bool done = false;
    return done;
}

std::unique_ptr<os::LocalInstance>& runningInstance() {
    static std::unique_ptr<os::LocalInstance> instance;
    return instance;
}

// Another copy asked this one to come to the front: the calendar window comes when it is
// ready for a command; a busy copy, or one that shows only the settings window, stays.
void bringToFront() {
    if (!calendar::frmTerminlisteLoaded())
        return;
    calendar::FrmTerminliste& window = calendar::frmTerminliste();
    if (!window.ReadyForCommand())
        return;
    if (window.isMinimized())
        window.showNormal();
    window.show();
    window.raise();
    window.activateWindow();
}

// True when this is the one copy of the user; a second copy asks the first to come to
// the front and the process ends.
bool claimSingleInstance() {
    if (runningInstance())
        return true;
    auto instance = std::make_unique<os::LocalInstance>(instanceKey());
    if (!instance->listen()) {
        // A socket that accepts the connection means another copy runs: it is asked to come
        // to the front and this one ends; its command line is not passed on. A copy that
        // accepts but does not answer is named in a box, and this one ends all the same.
        // A command line that came with this start is said to be dropped.
        // When nobody listens, the socket could not be made, and the program runs without.
        if (!instance->anotherCopyListens())
            return true;
        if (!os::LocalInstance::activateRunning(instanceKey()))
            ui::MsgBox(core::LoadText(1990), ui::vbExclamation);
        if (gStartCommandLine.isEmpty()) {
            core::EndProgramAtOnce();
        } else {
            // The program that gave the command must not take this end for its success.
            const QString line =
                core::LoadText(3603, {QStringLiteral("%s"), gStartCommandLine}) + QLatin1Char('\n');
            std::fputs(line.toLocal8Bit().constData(), stderr);
            std::fflush(stderr);
            core::EndProgramAtOnce(kExitCommandNotRun);
        }
        return false;
    }
    QObject::connect(instance.get(), &os::LocalInstance::activationRequested, &bringToFront);
    calendar::InstallHandOver(*instance);
    runningInstance() = std::move(instance);
    return true;
}

// The name of the first file of the program folder that matches pattern, "" when none.
QString companionProgram(const QString& pattern) {
    try {
        return QFileInfo(os::findCompanionProgram(core::gAppPath, pattern)).fileName();
    } catch (...) {
        return {};
    }
}

void findCompanionPrograms() {
    core::gHasStatProgram = !companionProgram(QStringLiteral("stat*.exe")).isEmpty();
    core::gHasSmsProgram = !companionProgram(QStringLiteral("SMS*.exe")).isEmpty();
    core::gInvoiceProgram = companionProgram(QStringLiteral("Rechnung*.exe"));
    core::gControlProgram = companionProgram(QStringLiteral("*steuerung*.exe"));
}

// The documents folder has been found or made in this run.
bool& documentsFolderThere() {
    static bool there = false;
    return there;
}

// The documents folder that a start made, while that start has not reached its end.
QString& documentsFolderMade() {
    static QString folder;
    return folder;
}

// The documents folder: set once, beside the database, and kept by repeated starts. It is made
// where it is missing; a failure is ignored, and the next start of the run that gets here (a
// Try again after a drop, which may well have been the cause) makes it then.
void setDocumentsFolder() {
    QString& folder = core::gDocumentsFolder;
    if (folder.isEmpty()) {
        folder = (core::gDBPath.isEmpty() ? core::gAppPath : core::GetFolder(core::gDBPath)) +
                 QStringLiteral("Documents/");
    } else if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) {
        folder += QLatin1Char('/');
    }
    if (documentsFolderThere())
        return;
    if (core::FileExists(folder)) {
        documentsFolderThere() = true;
    } else if (QDir().mkpath(folder)) {
        documentsFolderThere() = true;
        documentsFolderMade() = folder;
    }
}

// Quit at a start that stopped: the documents folder that the start made goes again, where
// nothing was put into it meanwhile (only an empty folder is removed).
void removeDocumentsFolderMade() {
    if (!documentsFolderMade().isEmpty() && QDir().rmdir(documentsFolderMade()))
        documentsFolderThere() = false;
    documentsFolderMade().clear();
}

}  // namespace

QString CleanCommandLine(const QString& commandLine) {
    QString text = commandLine.trimmed();
    if (text.startsWith(QLatin1Char('"')))
        text.remove(0, 1);
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    return text.trimmed();
}

QString ProcessCommandLine() {
    if (!commandLineOverride().isEmpty())
        return commandLineOverride();
    return os::programArguments(QCoreApplication::arguments()).join(QLatin1Char(' '));
}

void setProcessCommandLine(const QString& commandLine) {
    commandLineOverride() = commandLine;
}

void setInstanceKey(const QString& key) {
    keyOverride() = key;
}

QString instanceKey() {
    return keyOverride().isEmpty() ? QStringLiteral("vesk") : keyOverride();
}

namespace {

// The start from the opening of the database on, with the settings file read and the storage
// tested. A database error that reaches it (a step that could not reach the file passes its
// failure on) stops it there.
void startWithTheDatabase() {
    if (!core::gDB_Open(core::gDBPath, false))
        return;
    // The checks of tables, columns and indexes, the settings and the reference data read
    // the file in one read transaction; writes and prompts on the way end it and run on
    // their own. It ends before the calendar window fills its day plan, which lets events
    // be processed.
    db::SharedRead startReads(core::gDB);
    core::CheckRequiredTables();
    core::UpdateMDB();
    // A failed key check closed the database and opened the data-care tab.
    if (!core::gDBOpenOK)
        return;
    core::InitGlobalTexts();
    core::gUserUsername_as_Computername =
        vb::CBool(vb::Nz(core::GetPreference(QStringLiteral("UserUsername_as_Computername"), 1,
                                             false, false, core::Unreachable::Raised),
                         false));
    core::gWindowsUser = os::userName();
    core::gStationName = core::gUserUsername_as_Computername
                             ? core::gWindowsUser + QLatin1Char('@') + core::GetMachineName()
                             : core::GetMachineName();
    core::gStationId = core::GetStationPreferences(core::gStationName);
    core::LoadPreferences();
    findCompanionPrograms();
    setDocumentsFolder();
    refdata::FillResourceArrays();
    core::CheckBackupReminder();
    startReads.end();
    core::ShowStartView();
    SettleProgramPlace();
    if (!commandLineDone()) {
        commandLineDone() = true;
        calendar::ExecuteCommandLine(gStartCommandLine);
    }
    calendar::RunAlarmCheck();
    if (core::gShowBirthdaysOnStartup)
        core::CheckBirthdaysToday();
}

}  // namespace

void Main() {
    gStartCommandLine = CleanCommandLine(ProcessCommandLine());
    if (!claimSingleInstance())
        return;
    // What this user's work files left where nothing could be claimed: this is its only copy.
    claim::removeListedWorkFiles();
    core::gAppPath = core::ProgramFolder();
    // Whatever shows an error of the database layer that reaches a user shows it in the user's
    // language, from the first open of the database on.
    core::InitDatabaseTexts();
    // A settings file that can't be read is never replaced by defaults: the user ends.
    if (!core::ReadIniFile(core::SettingsFilePath())) {
        core::EndProgramAtOnce();
        return;
    }
    // One box tells a start that stopped: a probe of the storage test that could not be
    // written (the folder and the system's reason), a database that can't be reached (naming
    // the file), damage in the file (with the repair offered; see below), or another error of
    // the database layer (its text). Try again runs the start
    // again from the storage test, which is safe: every step looks before it changes
    // anything, and the registration rolls back what it began. Quit ends the program and
    // writes nothing more; a probe file that it left beside the database is deleted, and so is
    // the documents folder that the start made. No settings window opens for it.
    bool triedAgainQuietly = false;
    for (;;) {
        QString text;
        QString title;
        try {
            core::gDBOnNetwork = os::IsNetworkPath(core::gDBPath);
            const core::StorageProbeFailure probe = core::TestDataStorageAtStart();
            if (!probe.stopsTheStart()) {
                startWithTheDatabase();
                // The start is through: the documents folder is the program's now.
                documentsFolderMade().clear();
                return;
            }
            text = core::StorageFailureText(probe);
        } catch (const db::DbError& error) {
            // A damaged file is not mended by another try: the repair is offered, and nothing
            // more is written to the file.
            if (core::DatabaseDamaged(error)) {
                core::OfferRepairOfDamagedDatabase(error);
                return;
            }
            const bool unreachable = core::CannotReachDatabase(error);
            // A failure to reach the file while its folder answers at once is not the network
            // going away: the start runs once more before anything is told. A part of the file
            // that the disk under the network folder can't read fails again there, and is told
            // as the disk with the repair offered (above); a network that came back goes on.
            if (unreachable && !triedAgainQuietly && !os::lookUpFile(core::gDBPath).unreachable()) {
                triedAgainQuietly = true;
                continue;
            }
            text = unreachable ? core::UnreachableDatabaseText(core::gDBPath) : error.text();
            if (!unreachable)
                title = ui::errorNumberTitle(error.number());
        }
        triedAgainQuietly = false;
        if (!core::AskTryAgainOrQuit(text, title)) {
            core::RemoveLeftStorageProbe();
            removeDocumentsFolderMade();
            core::EndProgramAtOnce();
            return;
        }
    }
}

void RunMain() {
    if (ui::guarded([] { Main(); }))
        return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            return;
    }
    core::EndProgramAtOnce();
}

void resetProgram() {
    booking::resetBookingState();
    calendar::DiscardUnsavedDayNotes();
    calendar::ForgetDeskEntries();
    settings::resetSettingsWindow();
    ui::unloadAllForms();
    ui::resetFormRegistry();
    UninstallSubsystems();
    resetProgramStart();
    core::resetProgramEnd();
    core::ResetDbConnectionState();
    core::resetProgramState();
    core::resetProgramPreferences();
    core::resetStationOptions();
    core::resetShutdownRequest();
    core::resetSettingsFile();
    core::resetAdminLock();
    core::gStationName.clear();
    core::gDocumentsFolder.clear();
    core::gHelpFolder.clear();
    core::setProgramFilePath(QString());
    core::resetTexts();
}

void resetProgramStart() {
    resetProgramPlace();
    runningInstance().reset();
    keyOverride().clear();
    gStartCommandLine.clear();
    commandLineDone() = false;
    documentsFolderThere() = false;
    documentsFolderMade().clear();
    commandLineOverride().clear();
}

}  // namespace app

/*
 * Connects the program's modules at start: InstallSubsystems hands each module the functions and
 * objects of other modules that it calls, as function pointers, lambdas or object addresses, and
 * UninstallSubsystems sets those hooks back to null or to an empty value. main calls
 * InstallSubsystems after the local-disk start and before RunMain, so the hooks are in place
 * before the first start step uses them. resetProgram calls UninstallSubsystems once the windows
 * are unloaded, so that a later start can install everything again. The two view sets live in
 * function-local statics, made on first use and kept until the process ends.
 */
#include "app/subsystem_wiring.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/program_start.h"
#include "booking/alarm_check.h"
#include "booking/collision_check.h"
#include "booking/grid_write_service.h"
#include "calendar/calendar_services.h"
#include "calendar/day_note.h"
#include "calendar/frm_copy_termine.h"
#include "calendar/frm_terminliste.h"
#include "calendar/grid_write_service.h"
#include "calendar/start_view.h"
#include "calendar/time_slot_views.h"
#include "config/color_mixer.h"
#include "config/editor_support.h"
#include "config/frm_pages_config.h"
#include "config/frm_resource_config.h"
#include "config/frm_resourcen.h"
#include "core/backup_reminder.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/first_use_tables.h"
#include "core/help_topics.h"
#include "core/key_check.h"
#include "core/person_helpers.h"
#include "core/program_end.h"
#include "core/shutdown_request.h"
#include "core/station_registration.h"
#include "core/window_utils.h"
#include "editor/alarm_window.h"
#include "editor/editor_services.h"
#include "editor/frm_matching_days_list.h"
#include "editor/frm_terminsuche.h"
#include "output/frm_print_options.h"
#include "output/view_export.h"
#include "persons/frm_adressen.h"
#include "persons/frm_birthdays.h"
#include "persons/person_hand_over.h"
#include "platform/db/shared_read.h"
#include "platform/ui/before_prompt.h"
#include "platform/ui/window_placement.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "refdata/colors.h"
#include "refdata/reference_loader.h"
#include "refdata/reference_model.h"
#include "settings/data_care_commands.h"
#include "settings/frm_vorgaben.h"
#include "views/overview/overview_view_set.h"
#include "views/timeslot/time_slot_view_set.h"

namespace app {

namespace {

// One view set for the whole run. The calendar keeps only its address, so it must outlive every
// use; the static does that.
timeslot::TimeSlotViewSet& timeSlotViews() {
    static timeslot::TimeSlotViewSet views;
    return views;
}

// The seeding of GUI_Terms puts its words into the words in memory at once.
void setInterfaceWords(const core::GuiTermWords& words) {
    // The words are copied field by field: a field added to GuiTermWords reaches the words in
    // memory only once it gets its own line here.
    refdata::gTermPractitioner = words.practitioner;
    refdata::gTermPractitioners = words.practitioners;
    refdata::gTermRoom = words.room;
    refdata::gTermRooms = words.rooms;
    refdata::gTermAssistant = words.assistant;
    refdata::gTermAssistants = words.assistants;
    refdata::gTermMethod = words.method;
    refdata::gTermMethods = words.methods;
    refdata::gTermPerson = words.person;
    refdata::gTermPersons = words.persons;
    refdata::gTermPersonGenitive = words.personGenitive;
}

// Reads the current word at each call, so after a seed through setInterfaceWords the next reader
// sees the new word at once.
QString personWord() {
    return refdata::gTermPerson;
}

// Same as the time-slot set: one instance for the run, handed to the calendar by address.
overview::OverviewViewSet& overviewViews() {
    static overview::OverviewViewSet views;
    return views;
}

}  // namespace

// Most hooks here are lambdas that call into another module only when they run, not when they are
// installed.
void InstallSubsystems() {
    // Every window opens whole on the screen of the window it belongs to.
    ui::installWindowPlacement();
    // No read lock of the start's shared read stays held while a prompt waits for the user.
    ui::setBeforePrompt(&db::pauseSharedReads);
    // Core reads the person word through personWord and writes seeded words through
    // setInterfaceWords. Both work on the same refdata globals, so a write is visible to the next
    // read.
    core::setInterfaceWordsAccess(&personWord, &setInterfaceWords);
    core::setPersonTermSource(&personWord);
    core::setSettingsDialogOpener([] { settings::ShowSettingsWindow(); });
    core::setRepairDialogOpener([] { settings::ShowSettingsWindow(settings::kTabDataCare); });
    // The hook takes no status: the end uses EndProgramAtOnce's default exit code.
    core::setProgramEnd([] { core::EndProgramAtOnce(); });
    core::setBackupWindowOpener([] {
        settings::ShowSettingsWindow(settings::kTabDataCare,
                                     settings::SettingsOpening::BackupReminder);
    });
    // After an index defect only the data care is offered: the database can't be changed.
    core::setDataCareOpener([] {
        settings::ShowSettingsWindow(settings::kTabDataCare, settings::SettingsOpening::IndexAlert);
        if (!settings::frmVorgabenLoaded())
            return;  // the administrator password was refused
        // These two changes apply only to a loaded window; the check above returns before them
        // when it is not loaded.
        settings::frmVorgaben().tbDBName->setReadOnly(true);
        settings::frmVorgaben().btnSearchDB_Path->hide();
    });
    // Saving in the settings window runs the whole start again behind its error boundary. In Main,
    // claimSingleInstance returns at once because the instance is already held, and
    // commandLineDone keeps the command line from running a second time.
    settings::setStartRunner([] { RunMain(); });
    calendar::InstallStartView();
    calendar::setAlarmCheck([] { booking::CheckAlarmTermine(); });
    booking::setAlarmWindow(&editor::AppointmentAlarmWindow());
    booking::setPersonTermineLister(
        [](qint32 patId) { calendar::frmTerminliste().ShowPatientenTermine(patId); });
    // What a request to end all workstations waits for: an appointment window with typed
    // changes, a day note being typed (the refresh that follows saves it) or one that could not
    // be saved.
    core::setUnsavedChangesCheck([] {
        // Each window is asked only when it is loaded. Unsaved day notes are asked for in any
        // case, so a note that could not be saved holds the end even with no window open.
        return (editor::frmTerminsucheLoaded() && editor::frmTerminsuche().holdsUnsavedChanges()) ||
               (calendar::frmTerminlisteLoaded() && calendar::frmTerminliste().TypingDayNote()) ||
               calendar::UnsavedDayNotesExist();
    });
    // The address of the static set; it is cleared again in UninstallSubsystems.
    calendar::setTimeSlotViews(&timeSlotViews());
    calendar::setPrintDialogOpener(
        [](int tableMode) { output::frmPrintOptions().InitPrinterOptions(tableMode); });
    calendar::setOverviewViews(&overviewViews());
    calendar::setCopyTermineOpener([] {
        calendar::FrmCopyTermine& window = calendar::frmCopyTermine();
        // The window is shown restored, then raised and activated, so that it comes to the front
        // even when it was open behind another window.
        core::ShowFormRestored(&window);
        window.raise();
        window.activateWindow();
    });
    calendar::setViewExport([] { output::ExportViewToExcel(calendar::frmTerminliste()); });
    calendar::setTerminOpener(
        [](qint32 id, int mode) { editor::frmTerminsuche().ShowTermin(id, mode); });
    calendar::setTerminSearchOpener(
        [](const QString& date) { editor::frmTerminsuche().FindTermin(date); });
    // The fields of NewTerminValues are passed in CreateTermin's order: two times, two dates,
    // resource, person, presence and type.
    calendar::setTerminCreator([](const calendar::NewTerminValues& v) {
        editor::frmTerminsuche().CreateTermin(v.Uhrzeit0, v.Uhrzeit1, v.myDate1, v.myDate2,
                                              v.DocRoomId, v.TempPatId, v.Anwesend, v.TerminTyp_Id);
    });
    calendar::setGridWriteService(&booking::bookingGridWrites());
    calendar::setMatchingDaysSelectionReceiver(&editor::ReceiveTimeRowSelection);
    calendar::setSettingsWindowOpener([] { settings::ShowSettingsWindow(); });
    calendar::setPersonRecordImport(&persons::ImportPersonRecord);
    calendar::setHandOverHold(&settings::DataCareCanStartOrRuns);
    calendar::setPersonWindowOpener([](qint32 id) { persons::frmAdressen().ShowAdresse(id); });
    calendar::setBirthdayListOpener(&persons::ShowBirthdayList);
    core::setBirthdayListShower([](qint16 days) { persons::ShowBirthdayList(days); });
    editor::setPersonWindow(&persons::PersonWindowService());
    // The database hook returns nullptr when gDB_Open_Temp fails. The visible pages are read at
    // each call, not at install time.
    refdata::setLoadEnvironment({
        [] { return core::gDB_Open_Temp() ? &core::gDB : nullptr; },
        [] { return core::gVisiblePages; },
        [](const QString& topic) { core::ShowHelpTopic(topic); },
    });
    // The order is pages configuration, resource configuration, then the resources list for a
    // table and caption.
    calendar::setConfigurationEditors({
        [](int resId, int pageId) { config::frmPagesConfig().ShowResource(resId, pageId); },
        [](int resId) { config::frmResourceConfig().ShowResource(resId); },
        [](const QString& table, const QString& caption) {
            config::frmResourcen().ShowRessources(table, caption);
        },
    });
    config::installColorMixer();
    editor::setResourceEditorOpener(
        [](int resId) { config::frmResourceConfig().ShowResource(resId); });
    // The resource and service editor's Test: a new appointment for today.
    config::setNewAppointmentOpener([] {
        // Mapped to CreateTermin's parameters: both times empty, the first date is today in
        // gDateFormat, the second date empty, the resource and person -1, presence 0, and the type
        // -1.
        editor::frmTerminsuche().CreateTermin(
            QString(), QString(), vb::Format(vb::Variant::fromDate(vb::Date()), core::gDateFormat),
            QString(), -1, -1, 0, -1);
    });
}

// It runs after the forms are unloaded, so no window still calls a hook that is cleared here.
void UninstallSubsystems() {
    ui::setBeforePrompt(nullptr);
    core::resetInterfaceWordsAccess();
    core::setPersonTermSource(nullptr);
    core::setSettingsDialogOpener(nullptr);
    core::setRepairDialogOpener(nullptr);
    core::setProgramEnd(nullptr);
    core::setBackupWindowOpener(nullptr);
    core::setDataCareOpener(nullptr);
    settings::setStartRunner(nullptr);
    core::setStartViewShower(nullptr);
    calendar::setTimeSlotViews(nullptr);
    calendar::setPrintDialogOpener(nullptr);
    calendar::setOverviewViews(nullptr);
    calendar::setCopyTermineOpener(nullptr);
    calendar::setAlarmCheck(nullptr);
    booking::setAlarmWindow(nullptr);
    booking::setPersonTermineLister(nullptr);
    core::setUnsavedChangesCheck(nullptr);
    calendar::setViewExport(nullptr);
    calendar::setTerminOpener(nullptr);
    calendar::setTerminSearchOpener(nullptr);
    calendar::setTerminCreator(nullptr);
    calendar::setGridWriteService(nullptr);
    calendar::setMatchingDaysSelectionReceiver(nullptr);
    calendar::setSettingsWindowOpener(nullptr);
    calendar::setPersonRecordImport(nullptr);
    calendar::setHandOverHold(nullptr);
    calendar::setPersonWindowOpener(nullptr);
    calendar::setBirthdayListOpener(nullptr);
    core::setBirthdayListShower(nullptr);
    editor::setPersonWindow(nullptr);
    // A default-constructed environment and editor set hold empty functions, so a call through
    // them after a reset finds nothing installed.
    refdata::setLoadEnvironment({});
    calendar::setConfigurationEditors({});
    config::setNewAppointmentOpener(nullptr);
    editor::setResourceEditorOpener(nullptr);
    refdata::setColorMixerFactory(nullptr);
}

}  // namespace app

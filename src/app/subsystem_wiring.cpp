#include "app/subsystem_wiring.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/program_start.h"
#include "booking/frm_copy_termine.h"
#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "calendar/time_slot_views.h"
#include "core/backup_reminder.h"
#include "core/db_connection.h"
#include "core/first_use_tables.h"
#include "core/help_topics.h"
#include "core/key_check.h"
#include "core/person_helpers.h"
#include "core/program_end.h"
#include "core/station_registration.h"
#include "core/window_utils.h"
#include "editor/editor_services.h"
#include "editor/frm_terminsuche.h"
#include "output/frm_print_options.h"
#include "output/view_export.h"
#include "output/word_export.h"
#include "refdata/reference_loader.h"
#include "refdata/reference_model.h"
#include "settings/frm_vorgaben.h"
#include "views/overview/overview_view_set.h"
#include "views/timeslot/time_slot_view_set.h"

namespace app {

namespace {

timeslot::TimeSlotViewSet& timeSlotViews() {
    static timeslot::TimeSlotViewSet views;
    return views;
}

// The seeding of GUI_Terms puts its words into the words in memory at once.
void setInterfaceWords(const core::GuiTermWords& words) {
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

QString personWord() {
    return refdata::gTermPerson;
}

overview::OverviewViewSet& overviewViews() {
    static overview::OverviewViewSet views;
    return views;
}

}  // namespace

void InstallSubsystems() {
    core::setInterfaceWordsAccess(&personWord, &setInterfaceWords);
    core::setPersonTermSource(&personWord);
    core::setSettingsDialogOpener([] { settings::ShowSettingsWindow(); });
    core::setProgramEnd([] { core::EndProgramAtOnce(); });
    core::setBackupWindowOpener([] { settings::ShowSettingsWindow(settings::kTabDataCare); });
    // After an index defect only the data care is offered: the database can't be changed.
    core::setDataCareOpener([] {
        settings::ShowSettingsWindow(settings::kTabDataCare);
        settings::frmVorgaben().tbDBName->setReadOnly(true);
        settings::frmVorgaben().btnSearchDB_Path->hide();
    });
    settings::setStartRunner([] { RunMain(); });
    calendar::InstallStartView();
    calendar::setTimeSlotViews(&timeSlotViews());
    calendar::setPrintDialogOpener(
        [](int tableMode) { output::frmPrintOptions().InitPrinterOptions(tableMode); });
    calendar::setOverviewViews(&overviewViews());
    calendar::setCopyTermineOpener([] {
        booking::FrmCopyTermine& window = booking::frmCopyTermine();
        core::ShowFormRestored(&window);
        window.raise();
        window.activateWindow();
    });
    calendar::setViewExport([] { output::ExportViewToExcel(calendar::frmTerminliste()); });
    editor::setWordExport([] { output::ExportTerminWindowToWord(editor::frmTerminsuche()); });
    calendar::setTerminOpener(
        [](qint32 id, int mode) { editor::frmTerminsuche().ShowTermin(id, mode); });
    refdata::setLoadEnvironment({
        [] { return core::gDB_Open_Temp() ? &core::gDB : nullptr; },
        [] { return core::gVisiblePages; },
        [](const QString& topic) { core::ShowHelpTopic(topic); },
    });
}

void UninstallSubsystems() {
    core::resetInterfaceWordsAccess();
    core::setPersonTermSource(nullptr);
    core::setSettingsDialogOpener(nullptr);
    core::setProgramEnd(nullptr);
    core::setBackupWindowOpener(nullptr);
    core::setDataCareOpener(nullptr);
    settings::setStartRunner(nullptr);
    core::setStartViewShower(nullptr);
    calendar::setTimeSlotViews(nullptr);
    calendar::setPrintDialogOpener(nullptr);
    calendar::setOverviewViews(nullptr);
    calendar::setCopyTermineOpener(nullptr);
    calendar::setViewExport(nullptr);
    editor::setWordExport(nullptr);
    calendar::setTerminOpener(nullptr);
    refdata::setLoadEnvironment({});
}

}  // namespace app

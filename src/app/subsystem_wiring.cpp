#include "app/subsystem_wiring.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/program_start.h"
#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "calendar/start_view.h"
#include "calendar/time_slot_views.h"
#include "core/backup_reminder.h"
#include "core/db_connection.h"
#include "core/help_topics.h"
#include "core/key_check.h"
#include "core/program_end.h"
#include "core/station_registration.h"
#include "editor/editor_services.h"
#include "editor/frm_terminsuche.h"
#include "output/view_export.h"
#include "output/word_export.h"
#include "refdata/reference_loader.h"
#include "settings/frm_vorgaben.h"
#include "views/timeslot/time_slot_view_set.h"

namespace app {

namespace {

timeslot::TimeSlotViewSet& timeSlotViews() {
    static timeslot::TimeSlotViewSet views;
    return views;
}

}  // namespace

void InstallSubsystems() {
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
    core::setSettingsDialogOpener(nullptr);
    core::setProgramEnd(nullptr);
    core::setBackupWindowOpener(nullptr);
    core::setDataCareOpener(nullptr);
    settings::setStartRunner(nullptr);
    core::setStartViewShower(nullptr);
    calendar::setTimeSlotViews(nullptr);
    calendar::setViewExport(nullptr);
    editor::setWordExport(nullptr);
    calendar::setTerminOpener(nullptr);
    refdata::setLoadEnvironment({});
}

}  // namespace app

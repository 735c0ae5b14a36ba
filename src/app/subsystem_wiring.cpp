#include "app/subsystem_wiring.h"

#include <QLineEdit>
#include <QPushButton>

#include "app/program_start.h"
#include "booking/alarm_check.h"
#include "booking/grid_write_service.h"
#include "calendar/calendar_services.h"
#include "calendar/start_view.h"
#include "calendar/time_slot_views.h"
#include "core/backup_reminder.h"
#include "core/db_connection.h"
#include "core/help_topics.h"
#include "core/key_check.h"
#include "core/program_end.h"
#include "core/station_registration.h"
#include "editor/alarm_window.h"
#include "editor/frm_terminsuche.h"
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
    calendar::setAlarmCheck([] { booking::CheckAlarmTermine(); });
    booking::setAlarmWindow(&editor::AppointmentAlarmWindow());
    calendar::setTimeSlotViews(&timeSlotViews());
    calendar::setTerminOpener(
        [](qint32 id, int mode) { editor::frmTerminsuche().ShowTermin(id, mode); });
    calendar::setTerminCreator([](const calendar::NewTerminValues& v) {
        editor::frmTerminsuche().CreateTermin(v.Uhrzeit0, v.Uhrzeit1, v.myDate1, v.myDate2,
                                              v.DocRoomId, v.TempPatId, v.Anwesend, v.TerminTyp_Id);
    });
    calendar::setGridWriteService(&booking::bookingGridWrites());
    calendar::setSettingsWindowOpener([] { settings::ShowSettingsWindow(); });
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
    calendar::setAlarmCheck(nullptr);
    booking::setAlarmWindow(nullptr);
    calendar::setTerminOpener(nullptr);
    calendar::setTerminCreator(nullptr);
    calendar::setGridWriteService(nullptr);
    calendar::setSettingsWindowOpener(nullptr);
    refdata::setLoadEnvironment({});
}

}  // namespace app

/*
 * Finds the latest due alarm for this workstation and hands it to the registered appointment
 * window. The window registers itself through setAlarmWindow into a function-local static pointer.
 * CheckAlarmTermine runs FindDueAlarm on a temporary connection and filters the result through
 * AlarmToBeShown. It then records the alarm in gSession.LastAlarmTerminId before showing it and
 * playing its sound.
 */
#include "booking/alarm_check.h"

#include <QApplication>

#include "booking/alarm_sound.h"
#include "booking/booking_state.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "core/schema_update_messages.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"

namespace booking {

namespace {

// Function-local static, so the pointer exists before any window registers. It stays nullptr until
// setAlarmWindow runs, and until then CheckAlarmTermine finds nothing to show.
AlarmWindow*& alarmWindow() {
    static AlarmWindow* window = nullptr;
    return window;
}

}  // namespace

void setAlarmWindow(AlarmWindow* window) {
    alarmWindow() = window;
}

std::optional<DueAlarm> FindDueAlarm(db::Database& database, vb::OleDate now, qint32 stationId) {
    // TOP 1 with the descending order makes the single forward-only row the answer. AlarmDate > 0
    // leaves out rows without an alarm, and AlarmUser 0 addresses every workstation.
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT TOP 1 Kennummer, AlarmSoundFile FROM Termine WHERE AlarmDate > 0 "
                       "AND AlarmDate <= ? AND (AlarmUser = 0 OR AlarmUser = ?) "
                       "ORDER BY AlarmDate DESC, Kennummer DESC"),
        db::RecordsetType::ForwardOnly,
        {vb::Variant::fromDate(now), vb::Variant::fromLong(stationId)});
    if (rs.eof())
        return std::nullopt;
    const vb::Variant sound = rs.value(QStringLiteral("AlarmSoundFile"));
    // A null sound becomes the empty string, which CheckAlarmTermine replaces with the
    // preference's default sound.
    return DueAlarm{static_cast<qint32>(rs.value(QStringLiteral("Kennummer")).toDouble()),
                    sound.isNull() ? QString() : sound.toString()};
}

bool AlarmToBeShown(qint32 alarmId, qint32 lastShownId, bool repeat, bool terminWindowActive,
                    qint32 selectedTerminId, bool unsavedChanges) {
    // For example, alarm 17 after last shown 17 counts only with repeat, while alarm 17 after last
    // shown 12 always counts here.
    const bool newOrRepeating = alarmId != lastShownId || repeat;
    // With the window active and appointment 5 selected, alarm 17 waits, but alarm 5 passes.
    const bool userFree = !terminWindowActive || selectedTerminId == alarmId;
    return newOrRepeating && userFree && !unsavedChanges;
}

void CheckAlarmTermine() {
    // Returns before opening the connection, so the alarm stays due and is found again by the next
    // check.
    if (ui::gModalPromptOpen || QApplication::activeModalWidget())
        return;
    if (!core::gDB_Open_Temp())
        return;
    std::optional<DueAlarm> alarm;
    try {
        alarm = FindDueAlarm(core::gDB, vb::Now(), core::gStationId);
    } catch (const db::DbError&) {
        ui::MsgBox(QStringLiteral("Error in CheckAlarmTermine :\n") + core::currentErrorText(),
                   ui::vbOKOnly, core::gTitle);
        // The temporary connection is closed on the error path too, before returning.
        core::gDB_Close_Temp();
        return;
    }
    core::gDB_Close_Temp();
    AlarmWindow* window = alarmWindow();
    if (!alarm || !window)
        return;
    if (!AlarmToBeShown(alarm->terminId, gSession.LastAlarmTerminId, core::gAlarmRepeat,
                        core::gTerminWindowActive, core::gSelectedTerminId,
                        window->holdsUnsavedChanges()))
        return;
    // Marked before showing, so the same alarm is refused on later checks unless gAlarmRepeat is
    // set.
    gSession.LastAlarmTerminId = alarm->terminId;
    window->showAlarm(alarm->terminId);
    PlayAlarmSound(alarm->soundFile.isEmpty() ? core::gAlarmSoundFile : alarm->soundFile, false);
}

}  // namespace booking

#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Work of higher subsystems that the calendar window starts: the alarm check of its
// refresh timer, the hand-over of a person record from another program and the opening
// of an appointment in the appointment window. The program
// installs them at start; the window skips what is not installed.
namespace calendar {

// Looks for the latest due alarm of this workstation and opens it; handles its own errors.
void setAlarmCheck(std::function<void()> check);
// Takes a hand-over record (KEY=value lines) and books or assigns its person; the result
// is not used by the window.
void setPersonRecordImport(std::function<bool(const QString& record)> import);

// Exports the window's current view to a spreadsheet (the export menu entry and button).
void setViewExport(std::function<void()> exportView);
// Opens a stored appointment in the appointment window (Mode as that window's ShowTermin
// takes it).
void setTerminOpener(std::function<void(qint32 id, int Mode)> open);

// Runs the installed alarm check; false when none is installed.
bool RunAlarmCheck();
// Hands a record to the installed import; false when none is installed.
bool RunPersonRecordImport(const QString& record);

// Runs the installed view export; false when none is installed.
bool RunViewExport();
// Opens appointment `id` in the installed appointment window; false when none is installed.
bool OpenTermin(qint32 id, int Mode);

// Removes all of them (tests).
void resetCalendarServices();

}  // namespace calendar

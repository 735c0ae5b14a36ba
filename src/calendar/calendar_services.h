#pragma once

#include <QString>
#include <functional>

// Work of higher subsystems that the calendar window starts: the alarm check of its
// refresh timer and the hand-over of a person record from another program. The program
// installs them at start; the window skips what is not installed.
namespace calendar {

// Looks for the latest due alarm of this workstation and opens it; handles its own errors.
void setAlarmCheck(std::function<void()> check);
// Takes a hand-over record (KEY=value lines) and books or assigns its person; the result
// is not used by the window.
void setPersonRecordImport(std::function<bool(const QString& record)> import);

// Exports the window's current view to a spreadsheet (the export menu entry and button).
void setViewExport(std::function<void()> exportView);

// Runs the installed alarm check; false when none is installed.
bool RunAlarmCheck();
// Hands a record to the installed import; false when none is installed.
bool RunPersonRecordImport(const QString& record);

// Runs the installed view export; false when none is installed.
bool RunViewExport();

// Removes all of them (tests).
void resetCalendarServices();

}  // namespace calendar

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

// Opens the window that copies a pattern week or day onto later dates.
void setCopyTermineOpener(std::function<void()> open);
// Opens it; false when none is installed.
bool RunCopyTermineOpener();

// Runs the installed alarm check; false when none is installed.
bool RunAlarmCheck();
// Hands a record to the installed import; false when none is installed.
bool RunPersonRecordImport(const QString& record);

// Removes all of them (tests).
void resetCalendarServices();

}  // namespace calendar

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
// The import's answer to a hand-over record: taken, or refused with the reason.
struct ImportAnswer {
    bool accepted = false;
    QString reason;  // why a record was refused
};

// Takes a hand-over record (KEY=value lines) and books or assigns its person; its answer
// goes back to the program that handed the record over.
void setPersonRecordImport(std::function<ImportAnswer(const QString& record)> import);

// Opens the print dialog for a view mode (the calendar window's print commands pass
// gTableMode); the print commands are enabled only while one is installed.
void setPrintDialogOpener(std::function<void(int tableMode)> open);
bool PrintDialogInstalled();
// Opens the installed print dialog; false when none is installed.
bool RunPrintDialog(int tableMode);

// Opens the window that copies a pattern week or day onto later dates.
void setCopyTermineOpener(std::function<void()> open);
// Opens it; false when none is installed.
bool RunCopyTermineOpener();

// Exports the window's current view to a spreadsheet (the export menu entry and button).
void setViewExport(std::function<void()> exportView);
// Opens a stored appointment in the appointment window (Mode as that window's ShowTermin
// takes it).
void setTerminOpener(std::function<void(qint32 id, int Mode)> open);

// Runs the installed alarm check; false when none is installed.
bool RunAlarmCheck();
// Hands a record to the installed import and gives its answer; without an import the
// record is refused, since nothing takes it.
ImportAnswer RunPersonRecordImport(const QString& record);

// Runs the installed view export; false when none is installed.
bool RunViewExport();
// Opens appointment `id` in the installed appointment window; false when none is installed.
bool OpenTermin(qint32 id, int Mode);

// Removes all of them (tests).
void resetCalendarServices();

}  // namespace calendar

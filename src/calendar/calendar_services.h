#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// Work of higher subsystems that the calendar window starts: the alarm check of its
// refresh timer, the hand-over of a person record from another program, the opening of
// an appointment in the appointment window and the configuration editors. The program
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

// Answers the program that handed over the record being imported: the import answers as
// soon as it has taken the record (its person stored or found) or refused it, before
// anything that can ask the user, and then goes on. Only the first answer to a record goes
// out; outside a hand-over nothing does.
void AnswerHandOver(const ImportAnswer& answer);

// While it lives, AnswerHandOver gives its answers to `send`, the hand-over being handled.
class HandOverAnswering {
  public:
    explicit HandOverAnswering(std::function<void(const ImportAnswer&)> send);
    ~HandOverAnswering();
    HandOverAnswering(const HandOverAnswering&) = delete;
    HandOverAnswering& operator=(const HandOverAnswering&) = delete;

  private:
    std::function<void(const ImportAnswer&)> previous_;
};

// Holds hand-overs back while something outside the calendar can close its window in the
// events a hand-over lets run: while the installed hold says so (a data-care command of the
// settings window, which closes the main windows, can start or runs), a hand-over record
// is answered "BUSY". Without one nothing holds a hand-over back.
void setHandOverHold(std::function<bool()> hold);
bool HandOverHeld();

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

// The configuration editors that the calendar window's commands open.
struct ConfigurationEditors {
    // The page editor on a resource and a page (-1: the last ones).
    std::function<void(int resId, int pageId)> pageEditor;
    // The resource and service editor (-1: the first resource).
    std::function<void(int resId)> resourceEditor;
    // The table editor on a table with a window caption.
    std::function<void(const QString& table, const QString& caption)> tableEditor;
};
void setConfigurationEditors(ConfigurationEditors editors);
const ConfigurationEditors& configurationEditors();

// Runs the installed view export; false when none is installed.
bool RunViewExport();
// Opens appointment `id` in the installed appointment window; false when none is installed.
bool OpenTermin(qint32 id, int Mode);

// The values with which the appointment window opens a new appointment.
struct NewTerminValues {
    QString Uhrzeit0, Uhrzeit1;  // start time; end time (the window adds one slot)
    QString myDate1, myDate2;    // first and last day (texts as the date box shows them)
    qint32 DocRoomId = -1;       // the resource to tick; -1 none
    qint32 TempPatId = -1;       // the person; -1 none
    quint8 Anwesend = 0;
    int TerminTyp_Id = -1;  // the type; -1 and 0 none
};

// Opens the appointment window with a new appointment.
void setTerminCreator(std::function<void(const NewTerminValues&)> create);
// Opens a new appointment in the installed appointment window; false when none is installed.
bool CreateNewTermin(const NewTerminValues& values);

// Shows the program settings window (its menu entry and Alt+F2; the window asks for the
// administrator password itself when it was not given in this run).
void setSettingsWindowOpener(std::function<void()> open);
bool OpenSettingsWindow();

// Opens the appointment window prepared for a free-slot search from a date (a text as the
// date box shows it).
void setTerminSearchOpener(std::function<void(const QString& date)> open);
bool TerminSearchInstalled();
// Opens it; false when none is installed.
bool OpenTerminSearch(const QString& date);

// Opens the person window: AdrId above 1 that person, -1 a new empty one, 0 the record it
// shows.
void setPersonWindowOpener(std::function<void(qint32 AdrId)> open);
// Opens it; false when none is installed.
bool OpenPersonWindow(qint32 AdrId);

// Shows the birthday list for today and the following `days` days.
void setBirthdayListOpener(std::function<void(int days)> open);
// Shows it; false when none is installed.
bool OpenBirthdayList(int days);

// The appointment window's matching-days list: set while it is shown. A selection of
// time rows in a time-slot view is then handed to it: the first row's time, the time after
// the last row, and the selected appointment's id ("" none); all empty for a person's
// appointment.
extern bool gMatchingDaysListOpen;
struct TimeRowSelection {
    QString timeFrom, timeTo, terminId;
};
void setMatchingDaysSelectionReceiver(std::function<void(const TimeRowSelection&)> receive);
// Hands the selection to the installed list; false when none is installed.
bool HandSelectionToMatchingDays(const TimeRowSelection& selection);

// Removes all of them (tests).
void resetCalendarServices();

}  // namespace calendar

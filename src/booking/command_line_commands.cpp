/*
 * Brings the calendar window forward, then carries out one command-line command: ParseCommandLine
 * splits the line into a word and a parameter, and the word chooses between opening an appointment
 * by its number, showing a day in the appointment list, or creating an appointment from the
 * parameter text. A word that matches none of these does nothing. Creating goes through
 * ParseBookingParameters and BookByCommand, and any error is shown in a message box.
 */
#include "booking/command_line_commands.h"

#include "booking/command_booking.h"
#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/val.h"
#include "platform/vb/vb_error.h"
#include "refdata/reference_model.h"

namespace booking {

namespace {

const QString kCreateErrorTitle =
    QStringLiteral("Error while creating appointment by command line");
const QString kSearchErrorTitle = QStringLiteral("Error while looking for free time slot");

// Does nothing unless both the main window and the appointment list are loaded, so calling it
// early at start-up does no harm.
void showCalendarWindow() {
    if (!core::gMainWindowLoaded || !calendar::frmTerminlisteLoaded())
        return;
    calendar::FrmTerminliste& window = calendar::frmTerminliste();
    window.show();
    // A window restored from minimized opens maximized rather than at its former size.
    if (window.isMinimized())
        window.showMaximized();
}

}  // namespace

void ExecuteCommandLine(const QString& commandLine) {
    try {
        showCalendarWindow();
    } catch (...) {  // bringing the window up is a courtesy; the command still runs
    }
    // An empty line still brings the window forward; it just has no command to run.
    if (commandLine.isEmpty())
        return;
    const CommandLineCommand command = ParseCommandLine(commandLine);
    const QString& word = command.word;
    if (word == QLatin1String("TERMIN") || word == QLatin1String("SHOWAPPOINTMENT")) {
        // The parameter goes through Val and CLng to become the appointment number that OpenTermin
        // opens.
        calendar::OpenTermin(vb::CLng(vb::Variant(vb::Val(command.parameter))), 0);
    } else if (word == QLatin1String("SHOWDAY") || word == QLatin1String("DAY")) {
        // A parameter that is not a date, or an appointment list that is not loaded, makes the
        // command do nothing, with no message.
        if (vb::IsDate(vb::Variant(command.parameter)) && calendar::frmTerminlisteLoaded())
            calendar::frmTerminliste().ShowDay(command.parameter);
    } else if (word == QLatin1String("TERMINCMD") || word == QLatin1String("APPOINTMENT") ||
               word == QLatin1String("CREATETERMIN")) {
        CreateTerminByCommand(command.parameter);
    }
}

void CreateTerminByCommand(const QString& parameters) {
    BookingParameters values;
    try {
        // A malformed parameter text comes back as a VbError and is shown with the creation title;
        // nothing is booked.
        values = ParseBookingParameters(parameters, vb::Date());
    } catch (const vb::VbError& error) {
        ui::MsgBox(error.text(), ui::vbCritical, kCreateErrorTitle);
        return;
    }
    const CommandBooking booked = BookByCommand(core::gDB, values, refdata::gSlotMinutes);
    // searchFailed picks the title, so a failed search for a free slot is told apart from a failed
    // creation.
    if (!booked.error.isEmpty())
        ui::MsgBox(booked.error, ui::vbCritical,
                   booked.searchFailed ? kSearchErrorTitle : kCreateErrorTitle);
}

}  // namespace booking

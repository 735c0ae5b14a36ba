/*
 * Runs the command that a command line carries. It first brings up the calendar window when one is
 * loaded, and any error from that is swallowed. It then splits the line into a command word and a
 * parameter with booking::ParseCommandLine and dispatches on the word. The booking words go to
 * CreateTerminByCommand. That function parses the parameters, books through booking::BookByCommand
 * on core::gDB for refdata::gSlotMinutes, and turns each outcome other than Booked into a message
 * box with one of the two titles below.
 */
#include "calendar/command_line_commands.h"

#include <cmath>

#include "booking/command_booking.h"
#include "calendar/calendar_services.h"
#include "calendar/frm_terminliste.h"
#include "core/db_connection.h"
#include "core/program_state.h"
#include "core/texts.h"
#include "platform/ui/prompts.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/format.h"
#include "platform/vb/val.h"
#include "platform/vb/vb_error.h"
#include "refdata/reference_model.h"

namespace calendar {

namespace {

// The titles of the error boxes. A failed booking uses the search title only when the result sets
// searchFailed.
const QString kCreateErrorTitle =
    QStringLiteral("Error while creating appointment by command line");
const QString kSearchErrorTitle = QStringLiteral("Error while looking for free time slot");

void showCalendarWindow() {
    // Does nothing before the main window is loaded or while the calendar window is not loaded. A
    // minimised window is shown maximised; any other window keeps its size.
    if (!core::gMainWindowLoaded || !frmTerminlisteLoaded())
        return;
    FrmTerminliste& window = frmTerminliste();
    window.show();
    if (window.isMinimized())
        window.showMaximized();
}

// The day of a booking's start and, when it has one, its time.
QString startText(vb::OleDate start) {
    // A start with a time part differs from its floor and is shown with the date-time format. A
    // whole day is shown with the date format alone. For example, 45000.5 shows a time and 45000.0
    // does not.
    return vb::Format(vb::Variant::fromDate(start),
                      start != std::floor(start) ? core::gDateTimeFormat : core::gDateFormat);
}

}  // namespace

void ExecuteCommandLine(const QString& commandLine) {
    try {
        showCalendarWindow();
    } catch (...) {  // bringing the window up is a courtesy; the command still runs
    }
    // An empty line runs no command, but only after the window was brought up.
    if (commandLine.isEmpty())
        return;
    const booking::CommandLineCommand command = booking::ParseCommandLine(commandLine);
    const QString& word = command.word;
    if (word == QLatin1String("TERMIN") || word == QLatin1String("SHOWAPPOINTMENT")) {
        // Val reads the parameter's leading number and CLng turns it into the id, so "123abc"
        // opens appointment 123. OpenTermin gets 0 as its second argument.
        OpenTermin(vb::CLng(vb::Variant(vb::Val(command.parameter))), 0);
    } else if (word == QLatin1String("SHOWDAY") || word == QLatin1String("DAY")) {
        // When the parameter does not read as a date, or the calendar window is not loaded, the
        // command is dropped without a message.
        if (vb::IsDate(vb::Variant(command.parameter)) && frmTerminlisteLoaded())
            frmTerminliste().ShowDay(command.parameter);
    } else if (word == QLatin1String("TERMINCMD") || word == QLatin1String("APPOINTMENT") ||
               word == QLatin1String("CREATETERMIN")) {
        CreateTerminByCommand(command.parameter);
    }
}

void CreateTerminByCommand(const QString& parameters) {
    booking::BookingParameters values;
    try {
        // Today's date from vb::Date() goes to the parser along with the parameters. A parse error
        // shows its text in a critical box and books nothing.
        values = booking::ParseBookingParameters(parameters, vb::Date());
    } catch (const vb::VbError& error) {
        ui::MsgBox(error.text(), ui::vbCritical, kCreateErrorTitle);
        return;
    }
    // A workstation that keeps the database closed opens it first; a database that can't
    // be used fails the search, which says so.
    core::gDB_Open_Temp();
    const booking::CommandBooking booked =
        booking::BookByCommand(core::gDB, values, refdata::gSlotMinutes);
    switch (booked.outcome) {
        case booking::CommandOutcome::Booked:
            return;
        case booking::CommandOutcome::NoResource:
            // When the parameters named a resource, text 3601 puts its number in place of %s.
            // Without one, the plainer text 3600 is shown.
            ui::MsgBox(
                values.resourceGiven
                    ? core::LoadText(3601, {QStringLiteral("%s"), QString::number(values.resource)})
                    : core::LoadText(3600),
                ui::vbExclamation, kCreateErrorTitle);
            return;
        case booking::CommandOutcome::NoFreeTime:
            // In text 3602, %s1 is the resource's name looked up in refdata::gResources by the
            // parsed number, %s2 the slot minutes, and %s3 the requested start from startText.
            ui::MsgBox(core::LoadText(
                           3602, {QStringLiteral("%s1"), refdata::gResources[values.resource].Name,
                                  QStringLiteral("%s2"), QString::number(refdata::gSlotMinutes),
                                  QStringLiteral("%s3"), startText(values.start)}),
                       ui::vbInformation, kCreateErrorTitle);
            return;
        case booking::CommandOutcome::Failed:
            // A failure carries its own error text. searchFailed only chooses which title frames
            // it.
            ui::MsgBox(booked.error, ui::vbCritical,
                       booked.searchFailed ? kSearchErrorTitle : kCreateErrorTitle);
            return;
    }
}

}  // namespace calendar

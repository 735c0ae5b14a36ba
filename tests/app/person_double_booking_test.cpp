// A person booked twice at once in the running program: the question that names the
// person's other appointment offers the list of the person's appointments, which the
// calendar window shows when the user says OK.
#include <QPushButton>
#include <QTest>

#include "calendar/calendar_state.h"
#include "core/date_formats.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/program_state.h"
#include "editor/frm_terminsuche.h"
#include "platform/ui/grid_view.h"
#include "platform/vb/clock.h"
#include "platform/vb/format.h"
#include "running_program.h"
#include "support/prompt_script.h"

namespace {

class PersonDoubleBookingTest : public RunningProgram {};

TEST_F(PersonDoubleBookingTest, APersonsOtherAppointmentIsListedInTheCalendarOnOk) {
    start();
    core::gPatSimultaneousProhibit = true;
    const vb::OleDate tomorrow = vb::Date() + 1;
    core::gDB.execute(
        QStringLiteral("INSERT INTO Patienten (Kennummer, Nachname, Vorname) "
                       "VALUES (50, 'Roth', 'Max')"));
    // Tomorrow 10:00 to 10:30 with the second practitioner.
    core::gDB.execute(
        QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, "
                       "Resources, Status_Id) VALUES (?, ?, 50, 'D2;', 0)"),
        {vb::Variant::fromDate(tomorrow + 10.0 / 24), vb::Variant::fromDate(tomorrow + 10.5 / 24)});

    // The same person at the same time with the first practitioner.
    editor::FrmTerminsuche& appointment = editor::frmTerminsuche();
    appointment.CreateTermin(QStringLiteral("10:00"), QStringLiteral("10:15"),
                             vb::Format(vb::Variant::fromDate(tomorrow), core::gDateFormat),
                             QString(), 1, -1, 0, 0);
    appointment.AddMainAdress(50, 0);
    const int tableMode = calendar::gTableMode;
    ASSERT_NE(tableMode, 1);
    {
        PromptScript prompts;
        prompts.expectMessage("already is scheduled at this hour", ui::vbCancel);
        QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
        EXPECT_EQ(calendar::gTableMode, tableMode);  // nothing listed
    }
    PromptScript prompts;
    prompts.expectMessage("already is scheduled at this hour", ui::vbOK);
    QTest::mouseClick(appointment.btnReservierung[1], Qt::LeftButton);
    EXPECT_EQ(calendar::gTableMode, 1);
    EXPECT_EQ(core::gSelectedPatId, 50);
    EXPECT_EQ(calendarWindow().grid().rows(), 2);  // the heading and the stored appointment
}

}  // namespace

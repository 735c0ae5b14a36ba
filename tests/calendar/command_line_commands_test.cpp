// Commands given on the program's command line, run over the booking fixture's database:
// bookings at the first free time, their messages, and the commands that open the windows.
#include <gtest/gtest.h>

#include "booking/command_booking_fixture.h"
#include "calendar/calendar_services.h"
#include "calendar/command_line_commands.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"

namespace {

// The commands hand what they open to the calendar's services, which each test resets.
class CommandLineCommands : public CommandBookingTest {
  protected:
    // Resetting the services drops openers set by a test, such as a lambda that holds references
    // to that test's locals.
    void TearDown() override {
        calendar::resetCalendarServices();
        CommandBookingTest::TearDown();
    }
};

TEST_F(CommandLineCommands, BooksTheFirstFreeSlotForTheNamedPerson) {
    addTermin(at("08:00"), at("08:30"), 0, "D3;");
    // Both spellings of the command, in any letter case, must find the same new person, so only
    // one Patienten row may exist.
    calendar::ExecuteCommandLine("TERMINCMD:R=3;NACHNAME=O'Brien;VORNAME=Hans");
    calendar::ExecuteCommandLine("-/appointment: r=3;Nachname=o'brien;Vorname=HANS");
    const int person = count("Patienten");
    ASSERT_EQ(person, 1);
    const QString id =
        database()
            .openRecordset("SELECT Kennummer FROM Patienten", db::RecordsetType::ForwardOnly)
            .value("Kennummer")
            .toString();
    // The 08:00-08:30 booking already on resource 3 pushes the two 30-minute bookings to 08:30 and
    // 09:00.
    EXPECT_EQ(booked("D3;"), QStringList({"02.06. 08:00-08:30 0", "02.06. 08:30-09:00 " + id,
                                          "02.06. 09:00-09:30 " + id}));
    // A surname alone names no person; a company does, once.
    calendar::ExecuteCommandLine("CREATETERMIN:R=2;NACHNAME=Meier;START=03.06.2027 09:10");
    calendar::ExecuteCommandLine("CREATETERMIN:R=2;Firma=Acme;START=03.06.2027 09:10");
    calendar::ExecuteCommandLine("CREATETERMIN:R=2;Firma=ACME;VORNAME=x;START=03.06.2027 09:10");
    // "Acme" and "ACME" name one company, and the surname-only command books its slot with person
    // 0: three bookings on resource 2, two of them with a person.
    EXPECT_EQ(count("Patienten", "Firma = 'Acme'"), 1);
    EXPECT_EQ(booked("D2;").first(), "03.06. 09:10-09:40 0");
    EXPECT_EQ(booked("D2;").size(), 3);
    EXPECT_EQ(count("Termine", "Patient_Id > 0 AND Resources = 'D2;'"), 2);
}

TEST_F(CommandLineCommands, NoFreeTimeOrNoBookableResourceWritesNothingAndSaysSo) {
    core::setTextLanguage(QStringLiteral("EN"));
    // Resource 1 is booked for the whole day, and resource 2 is made inactive, so neither can take
    // a new booking.
    addTermin(at("08:00"), at("20:00"), 0, "D1;");
    refdata::gResources[2].Active = refdata::kFalse;
    struct Case {
        const char* parameters;
        const char* message;
    };
    const Case cases[] = {
        {"R=1;FIRMA=Acme", "Adler has no free time of 30 minutes"},
        {"FIRMA=Acme", "names no resource"},
        {"R=0;FIRMA=Acme", "Resource 0 named"},
        {"R=-3;FIRMA=Acme", "Resource -3 named"},
        {"R=777;FIRMA=Acme", "Resource 777 named"},
        {"R=2;FIRMA=Acme", "Resource 2 named"},
    };
    for (const Case& c : cases) {
        PromptScript prompts;
        prompts.expectMessage(c.message);
        calendar::ExecuteCommandLine(QStringLiteral("TERMINCMD:") + c.parameters);
        // Each command shows exactly one message, and the checks below show that nothing was
        // written.
        EXPECT_EQ(prompts.shown().size(), 1U) << c.parameters;
    }
    EXPECT_EQ(count("Termine"), 1);
    EXPECT_EQ(count("Patienten"), 0);
}

TEST_F(CommandLineCommands, AWorkstationThatKeepsTheDatabaseClosedOpensItToBook) {
    core::gDBPath = path();
    // The database is closed first, so the command has to open it by itself to book.
    core::gDB_keep_closed = true;
    core::gDB_Close_Temp();
    ASSERT_FALSE(core::gDB.isOpen());
    PromptScript prompts;
    calendar::ExecuteCommandLine("TERMINCMD:R=1;FIRMA=Acme");
    EXPECT_EQ(count("Termine", "Resources = 'D1;'"), 1);
}

TEST_F(CommandLineCommands, ErrorsAreShownWithTheirTitles) {
    PromptScript prompts;
    // R=40000 gives an Overflow message and a 300-character company gives a second message; both
    // come under the same title, with the critical icon.
    prompts.expectMessage("Overflow").expectMessage("");
    calendar::CreateTerminByCommand("R=40000");
    calendar::CreateTerminByCommand("R=1;FIRMA=" + QString(300, 'x'));
    ASSERT_EQ(prompts.shown().size(), 2U);
    for (const ui::PromptRequest& shown : prompts.shown()) {
        EXPECT_EQ(shown.title, "Error while creating appointment by command line");
        EXPECT_EQ(shown.icon, ui::vbCritical);
    }
    EXPECT_EQ(count("Termine"), 0);

    // With the database closed, the free-time lookup fails under a title of its own.
    database().close();
    PromptScript closed;
    closed.expectMessage("");
    calendar::CreateTerminByCommand("R=1");
    ASSERT_EQ(closed.shown().size(), 1U);
    EXPECT_EQ(closed.shown().at(0).title, "Error while looking for free time slot");
}

TEST_F(CommandLineCommands, OpeningCommandsHandTheIdToTheAppointmentWindow) {
    QList<qint32> opened;
    // Every opening must use mode 0, and opened records the ids in the order the window was asked
    // for them.
    calendar::setTerminOpener([&](qint32 id, int mode) {
        EXPECT_EQ(mode, 0);
        opened << id;
    });
    for (const char* line :
         {"TERMIN:12", "-TERMIN:12", "/termin: 12", "-/SHOWAPPOINTMENT:12", "/-TERMIN:12", "TERMIN",
          "termin:12.5", "TERMIN:13.5x", "C:\\x.txt", "", "SHOWDAY:01.02.2024"})
        calendar::ExecuteCommandLine(QString::fromUtf8(line));
    // Eleven lines give seven openings, so some of them open no window at all.
    EXPECT_EQ(opened, QList<qint32>({12, 12, 12, 12, 0, 12, 14}));
}

}  // namespace

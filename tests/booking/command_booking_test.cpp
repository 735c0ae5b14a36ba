/*
 * Tests command-line booking in booking/command_booking: splitting a command line into a word and
 * a parameter, reading the key=value booking parameters, finding the first free stretch on a day's
 * minute map, and finding a free slot in the database. It also covers booking by command for a
 * person whose name is stored decomposed. A final test runs a second test process against the same
 * database file, and the two processes meet through marker files in a temporary directory.
 * Together they must fill one resource's day with one booking per half-hour slot.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "booking/command_booking.h"
#include "command_booking_fixture.h"
#include "platform/db/database.h"
#include "platform/vb/vb_error.h"
#include "support/file_barrier.h"
#include "support/test_process.h"

namespace {

using booking::BusyTime;

TEST(CommandLineTextTest, WordAndParameter) {
    struct Case {
        const char* line;
        const char* word;
        const char* parameter;
    };
    // The cases show that one leading '-' and then one '/' are dropped ("/-" keeps its '-'), that
    // the word is upper-cased and cut at the first ':', and that spaces around both parts are
    // trimmed.
    const Case cases[] = {
        {"TERMIN:12", "TERMIN", "12"},
        {"-TERMIN:12", "TERMIN", "12"},
        {"/termin: 12", "TERMIN", "12"},
        {"-/TERMIN:12", "TERMIN", "12"},
        {"/-TERMIN:12", "-TERMIN", "12"},
        {"TERMIN", "TERMIN", ""},
        {"showday", "SHOWDAY", ""},
        {"C:\\data\\file.txt", "C", "\\data\\file.txt"},
        {" day : 01.02.2024 ", "DAY", "01.02.2024"},
        {"TerminCmd:Nachname=Müller;Vorname=Ä:b", "TERMINCMD", "Nachname=Müller;Vorname=Ä:b"},
    };
    for (const Case& c : cases) {
        const booking::CommandLineCommand command =
            booking::ParseCommandLine(QString::fromUtf8(c.line));
        EXPECT_EQ(command.word, QString::fromUtf8(c.word)) << c.line;
        EXPECT_EQ(command.parameter, QString::fromUtf8(c.parameter)) << c.line;
    }
}

TEST_F(CommandBookingTest, BookingParametersFollowTheirKeys) {
    const vb::OleDate today = at("00:00");
    struct Case {
        const char* text;
        int resource;
        const char* surname;
        const char* firstName;
        const char* company;
        vb::OleDate start;
    };
    // The cases show that keys ignore case and that the last of the aliases R, RES, RESOURCE and
    // RESSOURCE wins. A key with a space before '=' is not recognised, but a value keeps its
    // spaces. A resource of 2.5 becomes 2 and 3.5 becomes 4, so halves round to even. A value is
    // cut only at the first '='. An impossible date, a time alone or text falls back to today.
    const Case cases[] = {
        {"R=3;NACHNAME=Meier;VORNAME=Hans;START=01.02.2024", 3, "Meier", "Hans", "",
         vb::toOleDate(QDate(2024, 2, 1))},
        {"r=3;nachname=Meier", 3, "Meier", "", "", today},
        {"R =3;Firma= Acme ", 0, "", "", " Acme ", today},
        {"RES=2;RESOURCE=5;D=31.02.2024", 5, "", "", "", today},
        {"ressource=2.5;datum=03.06.2027 10:15", 2, "", "", "", at("10:15", 1)},
        {"R=3.5;DATE=10:15;NACHNAME=a=b;;=x;VORNAME", 4, "a=b", "", "", today},
        {"R=abc;STARTDATE=kein Datum", 0, "", "", "", today},
    };
    for (const Case& c : cases) {
        const booking::BookingParameters p =
            booking::ParseBookingParameters(QString::fromUtf8(c.text), today);
        EXPECT_EQ(p.resource, c.resource) << c.text;
        EXPECT_EQ(p.surname, QString::fromUtf8(c.surname)) << c.text;
        EXPECT_EQ(p.firstName, QString::fromUtf8(c.firstName)) << c.text;
        EXPECT_EQ(p.company, QString::fromUtf8(c.company)) << c.text;
        EXPECT_DOUBLE_EQ(p.start, c.start) << c.text;
    }
    // A resource number as large as 70000 throws a VbError instead of being clamped.
    EXPECT_THROW(booking::ParseBookingParameters("R=70000", today), vb::VbError);
}

TEST_F(CommandBookingTest, FirstFreeStretchOnTheMinuteMap) {
    struct Case {
        const char* name;
        QList<BusyTime> busy;
        vb::OleDate start;
        int slot;
        vb::OleDate expected;
    };
    // The bookable map runs from 08:00 to 20:00. The result is the first minute, at or after the
    // start, that opens a free stretch of at least the slot's length, or 0 if there is none.
    // Bookings that reach in from the day before, or on into the next day, are cut at midnight. An
    // end with seconds counts from its whole minute.
    const Case cases[] = {
        {"empty day from 08:00", {}, at("08:00"), 30, at("08:00")},
        {"from the start's minute", {}, at("08:10"), 30, at("08:10")},
        {"before 08:00 the map is busy", {}, at("06:00"), 30, at("08:00")},
        {"exactly one slot before a booking",
         {{at("09:00"), at("10:00")}},
         at("08:00"),
         60,
         at("08:00")},
        {"too short before it, so after it",
         {{at("09:00"), at("10:00")}},
         at("08:30"),
         60,
         at("10:00")},
        {"a short gap is skipped",
         {{at("08:00"), at("09:00")}, {at("09:20"), at("11:00")}},
         at("08:00"),
         30,
         at("11:00")},
        {"seconds of an end drop to the minute",
         {{at("08:00"), at("08:59") + 40.0 / 86400}},
         at("08:00"),
         30,
         at("08:59")},
        {"ten minutes before 20:00 are too few for 15", {}, at("19:50"), 15, 0},
        {"ten minutes before 20:00 take a slot of 10", {}, at("19:50"), 10, at("19:50")},
        {"after 20:00 nothing", {}, at("20:30"), 10, 0},
        {"a booking from the day before blocks from midnight",
         {{at("22:00", -1), at("12:00")}},
         at("08:00"),
         30,
         at("12:00")},
        {"a booking into the next day blocks to the end",
         {{at("18:00"), at("02:00", 1)}},
         at("17:45"),
         30,
         0},
        {"a full day", {{at("08:00"), at("20:00")}}, at("08:00"), 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(booking::FirstFreeStretch(c.busy, c.start, c.slot), c.expected) << c.name;
}

TEST_F(CommandBookingTest, OnlyTheResourcesOwnAppointmentsBlock) {
    // This row names resource 3 and resource 1, so it blocks both of them from 08:00 to 09:00.
    addTermin(at("08:00"), at("09:00"), 0, "D3;D1;");
    addTermin(at("09:00"), at("10:00"), 0, "D3;", kDayNoteType);  // a day note
    // D13 must not be read as resource 1 or resource 3.
    addTermin(at("10:00"), at("11:00"), 0, "D13;");
    addTermin(at("11:00"), at("12:00"), 0, "D2;");
    // Worked example for resource 3 from 08:00 for 120 minutes: 08:00 to 09:00 is busy, the day
    // note and yesterday's row do not count, and D13 is another resource, so 09:00 to 11:00 is
    // free.
    addTermin(at("07:00"), at("12:00", -1), 0, "D3;");  // yesterday
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 3, at("08:00"), 120), at("09:00"));
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 1, at("08:00"), 30), at("09:00"));
    // An appointment that ends at the start is not read.
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 1, at("09:00"), 30), at("09:00"));
    // Resource 2 is busy from 11:00 to 12:00, so 60 minutes from 10:30 do not fit before it and
    // the slot starts at 12:00.
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 2, at("10:30"), 60), at("12:00"));
}

// A person stored with the letters of its names decomposed ("u" and U+0308, as an earlier
// version stored a name handed over so) is the person a booking names composed: found, not
// added again.
TEST_F(CommandBookingTest, APersonStoredDecomposedIsFound) {
    // The names are stored with a combining diaeresis after the "u", while the booking below uses
    // the precomposed letter.
    database().execute("INSERT INTO Patienten (Kennummer, Nachname, Vorname) VALUES (40, ?, ?)",
                       {QStringLiteral("Mu\u0308ller"), QStringLiteral("Ju\u0308rgen")});
    booking::BookingParameters p;
    p.resource = 1;
    p.surname = QStringLiteral("M\u00fcller");
    p.firstName = QStringLiteral("J\u00fcrgen");
    p.start = vb::toOleDate(QDate(2027, 6, 2));
    const booking::CommandBooking result = booking::BookByCommand(database(), p, 30);
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.personId, 40);
    // Still one person, so the booking matched the stored row instead of adding the same name
    // again.
    EXPECT_EQ(count("Patienten"), 1);
}

// Two workstations booking by command line for the same resource and day.
constexpr const char* kRoleVariable = "VESK_COMMAND_BOOKING_DATABASE";
constexpr const char* kSyncVariable = "VESK_COMMAND_BOOKING_SYNC";
// Twelve bookings in each of two processes give 24 half-hour slots, exactly 08:00 to 20:00.
constexpr int kBookingsEach = 12;

void bookMany(db::Database& database) {
    // The same person, resource and day on every call. Each booking must take the next free
    // 30-minute slot, and each call must succeed with a slot greater than 0.
    booking::BookingParameters p;
    p.resource = 1;
    p.surname = "Meier";
    p.firstName = "Hans";
    p.start = vb::toOleDate(QDate(2027, 6, 2));
    for (int i = 0; i < kBookingsEach; ++i) {
        const booking::CommandBooking result = booking::BookByCommand(database, p, 30);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_GT(result.slot, 0);
    }
}

TEST(CommandBookingSecondWorkstationProcess, BooksItsShare) {
    const QString path = qEnvironmentVariable(kRoleVariable);
    // Without the database path in the environment, the test is being run on its own and not as
    // the second process, so it skips.
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of the test below";
    installBookingModel();
    db::Database database;
    database.open(path);
    const QString sync = qEnvironmentVariable(kSyncVariable);
    // Announces that this process is ready, then waits for the first process, so that both begin
    // booking at about the same time.
    touch(sync + "/second");
    waitFor(sync + "/first");
    bookMany(database);
}

TEST_F(CommandBookingTest, TwoWorkstationsAtOnceGetOneSlotEach) {
    QTemporaryDir sync;
    TestProcess second(QStringLiteral("CommandBookingSecondWorkstationProcess.BooksItsShare"));
    second.setVariable(kRoleVariable, path());
    second.setVariable(kSyncVariable, sync.path());
    ASSERT_TRUE(second.start());
    // Handshakes with the second process through the "first" and "second" markers before booking.
    meet(sync.path(), "first", "second");
    bookMany(database());
    // The child's bookings are checked through its own test result, so its failures count here
    // too.
    EXPECT_TRUE(second.passes());

    EXPECT_EQ(count("Patienten"), 1);
    QStringList expected;
    // Slot i runs from 08:00 plus i times 30 minutes: for example, i = 3 gives 09:30-10:00. Any
    // overlap or gap between the two processes would break the match.
    for (int i = 0; i < 2 * kBookingsEach; ++i) {
        const QTime begin = QTime(8, 0).addSecs(i * 1800);
        expected << "02.06. " + begin.toString("hh:mm-") + begin.addSecs(1800).toString("hh:mm");
    }
    QStringList times = booked("D1;");
    for (QString& row : times)
        row = row.section(' ', 0, 1);
    EXPECT_EQ(times, expected);
}

}  // namespace

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "booking/command_booking.h"
#include "booking/command_line_commands.h"
#include "booking_fixture.h"
#include "calendar/calendar_services.h"
#include "core/db_connection.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/vb/vb_error.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"

namespace {

using booking::BusyTime;

constexpr int kDayNoteType = 9;

class CommandBookingTest : public BookingFixture {
  protected:
    void SetUp() override {
        BookingFixture::SetUp();
        previousLocale_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        refdata::gDayNoteStatusId = kDayNoteType;
        refdata::gSlotMinutes = 30;
    }
    void TearDown() override {
        calendar::resetCalendarServices();
        QLocale::setDefault(previousLocale_);
        BookingFixture::TearDown();
    }
    // The appointments of a resource list as "hh:mm-hh:mm person", in start order.
    QStringList booked(const QString& resources) {
        QStringList rows;
        db::Recordset rs = database().openRecordset(
            "SELECT Datum_Beginn, Datum_Ende, Patient_Id FROM Termine WHERE Resources = ? "
            "ORDER BY Datum_Beginn",
            db::RecordsetType::ForwardOnly, {resources});
        for (; !rs.eof(); rs.moveNext()) {
            const QDateTime begin = vb::oleToDateTime(rs.value("Datum_Beginn").toDouble());
            const QDateTime end = vb::oleToDateTime(rs.value("Datum_Ende").toDouble());
            rows << begin.toString("dd.MM. hh:mm-") + end.toString("hh:mm ") +
                        rs.value("Patient_Id").toString();
        }
        return rows;
    }
    QLocale previousLocale_;
};

TEST(CommandLineTextTest, WordAndParameter) {
    struct Case {
        const char* line;
        const char* word;
        const char* parameter;
    };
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
    addTermin(at("08:00"), at("09:00"), 0, "D3;D1;");
    addTermin(at("09:00"), at("10:00"), 0, "D3;", kDayNoteType);  // a day note
    addTermin(at("10:00"), at("11:00"), 0, "D13;");
    addTermin(at("11:00"), at("12:00"), 0, "D2;");
    addTermin(at("07:00"), at("12:00", -1), 0, "D3;");  // yesterday
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 3, at("08:00"), 120), at("09:00"));
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 1, at("08:00"), 30), at("09:00"));
    // An appointment that ends at the start is not read.
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 1, at("09:00"), 30), at("09:00"));
    EXPECT_DOUBLE_EQ(booking::FindFreeTimeSlot(database(), 2, at("10:30"), 60), at("12:00"));
}

TEST_F(CommandBookingTest, BooksTheFirstFreeSlotForTheNamedPerson) {
    addTermin(at("08:00"), at("08:30"), 0, "D3;");
    booking::ExecuteCommandLine("TERMINCMD:R=3;NACHNAME=O'Brien;VORNAME=Hans");
    booking::ExecuteCommandLine("-/appointment: r=3;Nachname=o'brien;Vorname=HANS");
    const int person = count("Patienten");
    ASSERT_EQ(person, 1);
    const QString id =
        database()
            .openRecordset("SELECT Kennummer FROM Patienten", db::RecordsetType::ForwardOnly)
            .value("Kennummer")
            .toString();
    EXPECT_EQ(booked("D3;"), QStringList({"02.06. 08:00-08:30 0", "02.06. 08:30-09:00 " + id,
                                          "02.06. 09:00-09:30 " + id}));
    // A surname alone names no person; a company does, once.
    booking::ExecuteCommandLine("CREATETERMIN:R=2;NACHNAME=Meier;START=03.06.2027 09:10");
    booking::ExecuteCommandLine("CREATETERMIN:R=2;Firma=Acme;START=03.06.2027 09:10");
    booking::ExecuteCommandLine("CREATETERMIN:R=2;Firma=ACME;VORNAME=x;START=03.06.2027 09:10");
    EXPECT_EQ(count("Patienten", "Firma = 'Acme'"), 1);
    EXPECT_EQ(booked("D2;").first(), "03.06. 09:10-09:40 0");
    EXPECT_EQ(booked("D2;").size(), 3);
    EXPECT_EQ(count("Termine", "Patient_Id > 0 AND Resources = 'D2;'"), 2);
}

TEST_F(CommandBookingTest, NoFreeTimeOrNoBookableResourceWritesNothingAndSaysSo) {
    core::setTextLanguage(QStringLiteral("EN"));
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
        booking::ExecuteCommandLine(QStringLiteral("TERMINCMD:") + c.parameters);
        EXPECT_EQ(prompts.shown().size(), 1U) << c.parameters;
    }
    EXPECT_EQ(count("Termine"), 1);
    EXPECT_EQ(count("Patienten"), 0);
}

TEST_F(CommandBookingTest, AWorkstationThatKeepsTheDatabaseClosedOpensItToBook) {
    core::gDBPath = path();
    core::gDB_keep_closed = true;
    core::gDB_Close_Temp();
    ASSERT_FALSE(core::gDB.isOpen());
    PromptScript prompts;
    booking::ExecuteCommandLine("TERMINCMD:R=1;FIRMA=Acme");
    EXPECT_EQ(count("Termine", "Resources = 'D1;'"), 1);
}

TEST_F(CommandBookingTest, ErrorsAreShownWithTheirTitles) {
    PromptScript prompts;
    prompts.expectMessage("Overflow").expectMessage("");
    booking::CreateTerminByCommand("R=40000");
    booking::CreateTerminByCommand("R=1;FIRMA=" + QString(300, 'x'));
    ASSERT_EQ(prompts.shown().size(), 2U);
    for (const ui::PromptRequest& shown : prompts.shown()) {
        EXPECT_EQ(shown.title, "Error while creating appointment by command line");
        EXPECT_EQ(shown.icon, ui::vbCritical);
    }
    EXPECT_EQ(count("Termine"), 0);

    database().close();
    PromptScript closed;
    closed.expectMessage("");
    booking::CreateTerminByCommand("R=1");
    ASSERT_EQ(closed.shown().size(), 1U);
    EXPECT_EQ(closed.shown().at(0).title, "Error while looking for free time slot");
}

TEST_F(CommandBookingTest, OpeningCommandsHandTheIdToTheAppointmentWindow) {
    QList<qint32> opened;
    calendar::setTerminOpener([&](qint32 id, int mode) {
        EXPECT_EQ(mode, 0);
        opened << id;
    });
    for (const char* line :
         {"TERMIN:12", "-TERMIN:12", "/termin: 12", "-/SHOWAPPOINTMENT:12", "/-TERMIN:12", "TERMIN",
          "termin:12.5", "TERMIN:13.5x", "C:\\x.txt", "", "SHOWDAY:01.02.2024"})
        booking::ExecuteCommandLine(QString::fromUtf8(line));
    EXPECT_EQ(opened, QList<qint32>({12, 12, 12, 12, 0, 12, 14}));
}

// Two workstations booking by command line for the same resource and day.
constexpr const char* kRoleVariable = "VESK_COMMAND_BOOKING_DATABASE";
constexpr const char* kSyncVariable = "VESK_COMMAND_BOOKING_SYNC";
constexpr int kBookingsEach = 12;

void bookMany(db::Database& database) {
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

void waitForFile(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path) && timer.elapsed() < 60000)
        QThread::msleep(1);
}

TEST(CommandBookingSecondWorkstation, BooksItsShare) {
    const QString path = qEnvironmentVariable(kRoleVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of the test below";
    installBookingModel();
    db::Database database;
    database.open(path);
    const QString sync = qEnvironmentVariable(kSyncVariable);
    QFile(sync + "/second").open(QIODevice::WriteOnly);
    waitForFile(sync + "/first");
    bookMany(database);
}

TEST_F(CommandBookingTest, TwoWorkstationsAtOnceGetOneSlotEach) {
    QTemporaryDir sync;
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kRoleVariable, path());
    environment.insert(kSyncVariable, sync.path());
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=CommandBookingSecondWorkstation.BooksItsShare"});
    ASSERT_TRUE(second.waitForStarted());
    waitForFile(sync.path() + "/second");
    QFile(sync.path() + "/first").open(QIODevice::WriteOnly);
    bookMany(database());
    ASSERT_TRUE(second.waitForFinished(120000));
    EXPECT_EQ(second.exitCode(), 0);

    EXPECT_EQ(count("Patienten"), 1);
    QStringList expected;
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

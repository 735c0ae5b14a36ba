/*
 * Tests the overview's year plan in its two layouts. The weeks grid has a row per calendar week
 * from the Monday of the shown date and a column per weekday after the week-number column. The
 * months grid has a row per day of the month and a column per month. Each test adds rows to the
 * fixture's data, runs the page's Init and then its Fill, and checks cell texts, the values each
 * cell maps to, colours and print lines. The large test compares every day of a generated year
 * with plainDays, which builds each day from a plain ordered join through the same cell-text
 * helpers, so the plan's own way of reading must produce the same lines. Global preference flags
 * set by a test change what a line contains, and sections restore the flags they turn off.
 */
#include "views/overview/year_plans.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/query_helpers.h"
#include "core/texts.h"
#include "overview_fixture.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/db/parallel_read.h"
#include "platform/db/recordset.h"
#include "platform/db/shared_read.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/date_functions.h"
#include "refdata/reference_model.h"
#include "refdata/resource_list.h"
#include "support/plain_writer.h"
#include "support/prompt_script.h"
#include "support/simulated_share.h"
#include "views/overview/overview_rows.h"
#include "views/timeslot/cell_texts.h"
#include "views/timeslot/week_cell_text.h"
#include "views/timeslot/week_days.h"

namespace {

// What a day of a plan shows: its text, the appointment of its map and its colour.
struct PlainDay {
    QString text;
    // Number of the last appointment written into the day; the plan's cell map is expected to hold
    // it at index 0.
    qint32 kennummer = 0;
    // Person of that last appointment, expected at index 1 of the cell map.
    qint32 person = 0;
    // Colour picked for that last appointment, compared with the cell's back colour.
    qint32 color = 0;
    bool used = false;  // an appointment was written into it
};

// The days of a plan from `first`, made the plain way: each appointment of a join with the
// persons, in the order of its begin and number, its line composed by the cell-text
// procedures one by one and appended to its days.
std::vector<PlainDay> plainDays(vb::OleDate first, int days, const QString& conditions,
                                const std::function<QString(vb::OleDate)>& firstLine) {
    // One entry per day, each seeded with the plan's header line for that day, so a day without
    // appointments holds only that line.
    std::vector<PlainDay> result(static_cast<size_t>(days));
    for (int d = 0; d < days; ++d) {
        result[static_cast<size_t>(d)].text = firstLine(first + d);
    }
    // Overlap test on whole days: a row is kept if it ends after midnight of the first day and
    // begins before midnight after the last one. `conditions` is pasted in verbatim, so callers
    // pass it with a leading " AND". Ordering by begin and then number fixes the order of lines
    // when several begin at the same time.
    db::Recordset rs = core::gDB.openRecordset(
        QStringLiteral(
            "SELECT Termine.Kennummer, Termine.Patient_Id, Termine.Status_Id, Termine.Anwesend, "
            "Termine.Farb_Id, Termine.Datum_Beginn, Termine.Datum_Ende, Termine.Basic, "
            "Termine.Info, Termine.Resources, Termine.Name AS TName, Patienten.Nachname, "
            "Patienten.Vorname, Patienten.Geschlecht, Patienten.Firma FROM Termine LEFT JOIN "
            "Patienten ON Termine.Patient_Id = Patienten.Kennummer WHERE Termine.Datum_Ende > ") +
            core::SQLDate(first) + QStringLiteral(" AND Termine.Datum_Beginn < ") +
            core::SQLDate(first + days) + conditions +
            QStringLiteral(" ORDER BY Termine.Datum_Beginn, Termine.Kennummer"),
        db::RecordsetType::ForwardOnly);
    for (; !rs.eof(); rs.moveNext()) {
        const timeslot::WeekAppointment a = timeslot::ReadWeekAppointment(rs);
        // Day notes get no type or person text, so their line is only their note, or empty when
        // notes are off.
        const bool dayNote = a.Type == refdata::gDayNoteStatusId;
        QString text;
        if (!dayNote) {
            text = overview::TypeAndPersonText(a, rs, 1);
            // Basic appointments are marked by a leading dot, as in ".Muster, Erika".
            if (a.Basic) {
                text.prepend(QLatin1Char('.'));
            }
        }
        if (core::gAppointmentinfo_im_Tagesplan) {
            text = timeslot::JoinCellText(text, a.Info);
        }
        // The resource string is parsed and its resources and services are appended to the text,
        // and the colours they carry are returned for the choice below.
        const qint16 last = refdata::GetResFromString(vb::Variant(a.Resources));
        const timeslot::WeekServices services = timeslot::AppendResourcesAndServices(text, last);
        // The order is the priority: the appointment's own colour wins, then its type's colour,
        // then the method colour and last the resource colour.
        const qint32 color = timeslot::FirstValidColor(
            {a.FarbId, timeslot::TypeColorId(a.Type), services.methodColorId, services.resColorId});
        // Offsets are clamped to the plan. For an appointment begun 2026-11-20 and shown from
        // Monday 2026-12-14, the difference is negative, so it starts at day 0. An end past the
        // plan stops at days - 1. If lastOffset ends up below firstOffset, nothing is written.
        const qint64 firstOffset =
            std::max<qint64>(0, overview::DayOf(a.Begin) - overview::DayOf(first));
        const qint64 lastOffset =
            std::min<qint64>(days - 1, overview::DayOf(a.End) - overview::DayOf(first));
        for (qint64 d = firstOffset; d <= lastOffset; ++d) {
            PlainDay& day = result[static_cast<size_t>(d)];
            if (!day.text.isEmpty()) {
                day.text += QStringLiteral("\r\n");
            }
            // The begin time is put only on the first day written. For an appointment begun before
            // the plan that is day 0, which is why 1 January shows the real start time of one
            // begun the year before.
            day.text += d == firstOffset && !dayNote
                            ? overview::TimeText(a.Begin) + QLatin1Char(' ') + text
                            : text;
            // Each later appointment overwrites the map values, so a day keeps the number, person
            // and colour of the last one in query order.
            day = PlainDay{day.text, a.Kennummer, a.PersonId, color, true};
        }
    }
    return result;
}

class YearPlanTest : public OverviewTest {
  protected:
    // Opens the year page, then initialises the weeks grid before filling it; Fill relies on the
    // layout Init sets up.
    void showWeeks() {
        showPage(kYearPage);
        overview::InitYearTableWeeks(window());
        overview::Fill_YearTableWeeks(window());
    }
    void showMonths() {
        showPage(kMonthsPage);
        overview::InitYearTableMonths(window());
        overview::Fill_YearTableMonths(window());
    }
};

// The stay runs from Friday of week 51 into Tuesday of week 52, so it crosses a row of the grid.
// The other two appointments are not on resource 3 and stay hidden until all resources are shown.
TEST_F(YearPlanTest, WeeksRunFromTheMondayOfTheShownDate) {
    // Friday 18 December 14:00 to Tuesday 22 December 10:00 on the page's resource.
    const int stay =
        addAppointment(QStringLiteral("2026-12-18 14:00"), QStringLiteral("2026-12-22 10:00"),
                       QStringLiteral("D3;D4;"), 10, 0, true);
    addAppointment(QStringLiteral("2026-12-18 09:00"), QStringLiteral("2026-12-18 10:00"),
                   QStringLiteral("D4;"), 11);
    addAppointment(QStringLiteral("2026-12-18 00:00"), QStringLiteral("2026-12-18 23:45"),
                   QString(), 0, 20, false, QStringLiteral("closed"));
    showWeeks();

    EXPECT_EQ(window().SelectedResource, 3);
    // 52 weeks plus the header row; 8 columns are the week number and Monday to Sunday.
    ASSERT_EQ(grid().rows(), 53);
    ASSERT_EQ(grid().cols(), 8);
    EXPECT_EQ(rowTexts(0),
              (QStringList{QStringLiteral("CW"), refdata::gWeekdays[2].LongName,
                           refdata::gWeekdays[3].LongName, refdata::gWeekdays[4].LongName,
                           refdata::gWeekdays[5].LongName, refdata::gWeekdays[6].LongName,
                           refdata::gWeekdays[7].LongName, refdata::gWeekdays[1].LongName}));
    EXPECT_EQ(text(1, 0), QStringLiteral("51"));
    // A week row's data is the serial of its Monday, here 14 December.
    EXPECT_EQ(grid().rowData(1), serialOf(QDate(2026, 12, 14)));
    // The first day shows the begin time; later days show only the text.
    EXPECT_EQ(text(1, 5), QStringLiteral("18/12   \r\n14:00 .Muster, Erika [Nurse]"));
    EXPECT_EQ(text(1, 6), QStringLiteral("19/12   \r\n.Muster, Erika [Nurse]"));
    EXPECT_EQ(text(2, 2), QStringLiteral("22/12   \r\n.Muster, Erika [Nurse]"));
    EXPECT_EQ(text(2, 3), QStringLiteral("23/12   "));
    // Cell map: index 0 holds the appointment number, index 1 the person and index 2 the day's
    // serial.
    EXPECT_EQ(cell(2, 2, 0), stay);
    EXPECT_EQ(cell(2, 2, 1), 10);
    EXPECT_EQ(cell(2, 2, 2), serialOf(QDate(2026, 12, 22)));
    EXPECT_EQ(backColor(0, 7), 0x0000FF);  // Sunday is not worked
    EXPECT_EQ(backColor(0, 6), 0x00A0FF);
    // The plan writes no lines: a print holds its title, not the view before.
    EXPECT_EQ(printLines(), QStringList{window().PrintTitle});

    // All resources: the day note is there too, without a time.
    window().SelectedResource = -1;
    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 5), QStringLiteral("18/12   \r\nclosed\r\n09:00 Beispiel, Hans [Nurse]\r\n"
                                         "14:00 .Muster, Erika [Dr. Adler] [Nurse]"));
}

// The salutation, phone and address flags are on, but only the salutation ends up in the line,
// next to the firm. The note is joined to each line because its flag is on.
TEST_F(YearPlanTest, LinesShowTypePersonNameAndNoteInTheOrderOfTheirBegin) {
    // The person's details of the day plan stay out of the plan's lines.
    core::gAnrede_im_Tagesplan = true;
    core::gTelefon_im_Tagesplan = true;
    core::gAdr_im_Tagesplan = true;
    core::gSalutationMrsShort = QStringLiteral("Mrs");
    core::gAppointmentinfo_im_Tagesplan = true;
    refdata::gTermPerson = QStringLiteral("Patient");
    data_.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 12},
                                            {QStringLiteral("Nachname"), QStringLiteral("Kern")},
                                            {QStringLiteral("Vorname"), QStringLiteral("Ida")},
                                            {QStringLiteral("Geschlecht"), 1},
                                            {QStringLiteral("Firma"), QStringLiteral("Kern AG")},
                                            {QStringLiteral("Telefon"), QStringLiteral("0711")},
                                            {QStringLiteral("Ort"), QStringLiteral("Ulm")}});
    // A person with only a first name, to show the empty surname before the comma in ", Ola".
    data_.row(QStringLiteral("Patienten"), {{QStringLiteral("Kennummer"), 13},
                                            {QStringLiteral("Vorname"), QStringLiteral("Ola")}});
    // Two that begin together keep the order of their numbers, whatever their ends.
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 12:00"),
                   QStringLiteral("D3;"), 13);
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 09:30"),
                   QStringLiteral("D3;U7;"), 12, 2);
    // No person and a note: the line is the type mark and the note.
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-15 08:15"),
                   QStringLiteral("D3;"), 0, 0, false, QStringLiteral("call back"));
    addAppointment(QStringLiteral("2026-12-15 13:00"), QStringLiteral("2026-12-15 14:00"),
                   QStringLiteral("D3;"), 0, 4);
    addAppointment(QStringLiteral("2026-12-15 15:00"), QStringLiteral("2026-12-15 15:30"),
                   QStringLiteral("D3;"), 1);
    addAppointment(QStringLiteral("2026-12-15 16:00"), QStringLiteral("2026-12-15 16:30"),
                   QStringLiteral("D3;D4;U7;"));
    addAppointment(QStringLiteral("2026-12-15 17:00"), QStringLiteral("2026-12-15 17:30"),
                   QStringLiteral("D3;U7;"));
    // Begun weeks before the plan's first day: read through the indexes of long rows.
    addAppointment(QStringLiteral("2026-11-20 10:00"), QStringLiteral("2026-12-16 11:00"),
                   QStringLiteral("D3;"), 10, 2);
    showWeeks();

    const QChar sep = timeslot::kMergeSeparator;
    EXPECT_EQ(text(1, 2),
              QStringLiteral("15/12   \r\n") + QStringLiteral("Control") + sep +
                  QStringLiteral("Muster, Erika\r\n08:00 *; call back\r\n09:00 , Ola"
                                 "\r\n09:00 Control") +
                  sep + QStringLiteral("Kern AG, Mrs Kern, Ida : Mas\r\n13:00 Break") + sep +
                  QStringLiteral("\r\n15:00 [[P]]\r\n16:00 * [Nurse] : Mas\r\n17:00 *Mas"));
}

// The 09:00 lines follow their numbers, not their ends. The 08:00 appointment added last comes
// first because it begins first.
TEST_F(YearPlanTest, AppointmentsThatBeginTogetherKeepTheOrderOfTheirNumbersWhateverTheirLength) {
    // Of those at 09:00, the second is read with the long ones; the long one added last
    // begins first.
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 09:30"),
                   QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-17 10:00"),
                   QStringLiteral("D3;"), 11);
    addAppointment(QStringLiteral("2026-12-15 09:00"), QStringLiteral("2026-12-15 10:00"),
                   QStringLiteral("D3;"), 0, 4);
    addAppointment(QStringLiteral("2026-12-15 08:00"), QStringLiteral("2026-12-17 08:00"),
                   QStringLiteral("D3;"));
    showWeeks();
    EXPECT_EQ(text(1, 2), QStringLiteral("15/12   \r\n08:00 *\r\n09:00 Muster, Erika\r\n"
                                         "09:00 Beispiel, Hans\r\n09:00 Break") +
                              timeslot::kMergeSeparator);
    // On the next day, the two that continue show without times, in the order of their begin.
    EXPECT_EQ(text(1, 3), QStringLiteral("16/12   \r\n*\r\nBeispiel, Hans"));
}

// A year of many appointments of every kind: the plans show for each day exactly the lines
// made one by one from a plain join, with the map entries and colour of its last one,
// whether the plan reads on two connections, on one (inside a read begun before), with
// persons or notes off, or for one resource.
TEST_F(YearPlanTest, EveryDayShowsTheLinesOfItsAppointmentsMadeOneByOne) {
    core::gAnrede_im_Tagesplan = true;
    core::gSalutationMrShort = QStringLiteral("Mr");
    core::gSalutationMrsShort = QStringLiteral("Mrs");
    refdata::gTermPerson = QStringLiteral("Patient");
    const vb::OleDate monday = at(QStringLiteral("2026-12-14 00:00"));
    // Sixty persons, numbered 100 to 159, with surnames, first names and sexes left out at some
    // steps and a firm on every fourth.
    const QString persons = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 159) "
        "INSERT INTO Patienten (Kennummer, Nachname, Vorname, Geschlecht, Firma) SELECT i, "
        "CASE WHEN i % 10 = 0 THEN NULL ELSE 'Name' || i END, CASE WHEN i % 6 = 0 THEN NULL "
        "ELSE 'First' || i END, CASE WHEN i % 5 = 0 THEN NULL ELSE i % 3 END, CASE WHEN i % 4 "
        "= 0 THEN 'Firm ' || i END FROM n");
    // Begins over the year and a week before it (every 97th), at whole minutes and some
    // seconds past; many begin together; a few last days, weeks or more than a year, one
    // ends before it begins, and some begin at midnight of the middle of the plan (the
    // 182nd day).
    const QString appointments =
        QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2400), "
            "b(i, t) AS (SELECT i, %1 + CASE WHEN i % 97 = 0 THEN -7 WHEN i % 89 = 0 THEN 182 "
            "ELSE i % 366 END + CASE WHEN i % 89 = 0 THEN 0 ELSE (420 + i * 37 % 600) / 1440.0 "
            "END + CASE WHEN i % 43 = 0 THEN 17 / 86400.0 ELSE 0 END FROM n) "
            "INSERT INTO Termine (Kennummer, Datum_Beginn, Datum_Ende, Patient_Id, Status_Id, "
            "Basic, Info, Resources, Name, Farb_Id, Anwesend) SELECT 1000 + i, t, t + CASE WHEN "
            "i % 401 = 0 THEN 400 WHEN i % 173 = 0 THEN 40 WHEN i % 50 = 0 THEN 3 WHEN i % 61 = "
            "0 THEN -1 / 48.0 ELSE (15 + i % 4 * 15) / 1440.0 END, CASE i % 7 WHEN 0 THEN 0 "
            "WHEN 1 THEN 1 WHEN 2 THEN 999 ELSE 100 + i % 60 END, CASE i % 11 WHEN 1 THEN 2 WHEN "
            "2 THEN 4 WHEN 3 THEN 20 WHEN 4 THEN 6 WHEN 5 THEN 99 ELSE 0 END, CASE WHEN i % 5 = "
            "0 THEN -1 ELSE 0 END, CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'call "
            "' || i % 3 ELSE 'a longer note' END, CASE i % 9 WHEN 0 THEN 'D3;' WHEN 1 THEN "
            "'D4;' WHEN 2 THEN 'D3;D4;U7;' WHEN 3 THEN 'D99;' WHEN 4 THEN 'U7;' WHEN 5 THEN '' "
            "WHEN 6 THEN NULL WHEN 7 THEN 'D5;U7;D3;' ELSE 'D4;U8;' END, 'Own ' || i % 5, CASE "
            "WHEN i % 13 = 0 THEN 2 + i % 2 ELSE 0 END, i % 3 FROM b")
            .arg(monday, 0, 'f', 1);
    // Both statements run on the file by its path rather than through the program's connection.
    execPlain(data_.path(), persons.toUtf8().constData());
    execPlain(data_.path(), appointments.toUtf8().constData());

    // Maps day offset d to its grid cell. For example, d = 9 gives row 2, column 3, the Wednesday
    // of the second week.
    const auto weekCell = [](int d) { return std::pair{1 + d / 7, 1 + d % 7}; };
    const auto weekFirstLine = [](vb::OleDate day) {
        return timeslot::DayMonthText(day) + QStringLiteral("   ");
    };
    // Checks each day's text first and stops at the first wrong one. Map and colour are checked
    // only on days that got an appointment.
    const auto expectPlain = [&](vb::OleDate first, int days, const QString& conditions,
                                 const std::function<std::pair<int, int>(int)>& cellOf,
                                 const std::function<QString(vb::OleDate)>& firstLine) {
        const std::vector<PlainDay> plain = plainDays(first, days, conditions, firstLine);
        int lines = 0;
        for (int d = 0; d < days; ++d) {
            const PlainDay& day = plain[static_cast<size_t>(d)];
            const auto [row, col] = cellOf(d);
            SCOPED_TRACE(QStringLiteral("day %1").arg(d).toStdString());
            ASSERT_EQ(text(row, col), day.text);
            if (day.used) {
                EXPECT_EQ(cell(row, col, 0), day.kennummer);
                EXPECT_EQ(cell(row, col, 1), day.person);
                EXPECT_EQ(backColor(row, col), day.color);
            }
            lines += static_cast<int>(day.text.count(QLatin1Char('\n')));
        }
        // Makes sure the comparison covered a real load of lines, not a year of empty days.
        EXPECT_GT(lines, 1000);
    };
    const auto fillWeeks = [&](int resource) {
        window().SelectedResource = static_cast<qint16>(resource);
        overview::Fill_YearTableWeeks(window());
    };
    showPage(kYearPage);
    overview::InitYearTableWeeks(window());
    {
        SCOPED_TRACE("weeks, two connections");
        // The counter of second parts read rises only if the fill read through a second
        // connection.
        const quint64 before = db::ParallelRead::secondPartsRead();
        fillWeeks(-1);
        EXPECT_GT(db::ParallelRead::secondPartsRead(), before);
        expectPlain(monday, 364, QString(), weekCell, weekFirstLine);
    }
    {
        SCOPED_TRACE("weeks inside a read begun before: one connection");
        // With a shared read held and a recordset opened inside it, the fill is expected to stay
        // on one connection.
        const db::SharedRead before(core::gDB);
        core::gDB.openRecordset(QStringLiteral("SELECT Count(*) FROM Termine"));
        const quint64 secondParts = db::ParallelRead::secondPartsRead();
        fillWeeks(-1);
        EXPECT_EQ(db::ParallelRead::secondPartsRead(), secondParts);
        expectPlain(monday, 364, QString(), weekCell, weekFirstLine);
    }
    {
        SCOPED_TRACE("weeks of one resource, persons off, notes off");
        core::gPatsDisabled = true;
        core::gAppointmentinfo_im_Tagesplan = false;
        fillWeeks(3);
        // This filter mirrors the plan for one resource with persons off: only rows whose resource
        // string contains D3, and no day notes.
        expectPlain(
            monday, 364,
            QStringLiteral(" AND (Termine.Resources LIKE '*D3;*') AND Termine.Status_id <> ") +
                QString::number(refdata::gDayNoteStatusId),
            weekCell, weekFirstLine);
        // Restores the flags so the months section reads with persons and notes again.
        core::gPatsDisabled = false;
        core::gAppointmentinfo_im_Tagesplan = true;
    }
    {
        SCOPED_TRACE("months");
        // Showing a date in May 2027 makes the months plan run from 1 January of that year. The
        // day of the month picks the row and the month picks the column.
        showDate(QDate(2027, 5, 3));
        showMonths();
        const vb::OleDate january = at(QStringLiteral("2027-01-01 00:00"));
        expectPlain(
            january, 365, QString(),
            [january](int d) {
                return std::pair{vb::Day(january + d), vb::Month(january + d)};
            },
            [](vb::OleDate day) {
                return timeslot::WeekdayShortText(day) + QStringLiteral("   ");
            });
    }
}

TEST_F(YearPlanTest, MonthsOfALeapYearShowTheLastDayOfDecember) {
    showDate(QDate(2028, 5, 3));
    const int last = addAppointment(QStringLiteral("2028-12-31 09:00"),
                                    QStringLiteral("2028-12-31 10:00"), QStringLiteral("D3;"), 10);
    addAppointment(QStringLiteral("2027-12-31 09:00"), QStringLiteral("2028-01-01 10:00"),
                   QStringLiteral("D3;"), 11);
    showMonths();
    // A header row plus 31 days, and a day-label column plus 12 months.
    ASSERT_EQ(grid().rows(), 32);
    ASSERT_EQ(grid().cols(), 13);
    EXPECT_EQ(text(31, 0), QStringLiteral("31."));
    EXPECT_EQ(text(31, 12), QStringLiteral("Sun   \r\n09:00 Muster, Erika [Dr. Adler]"));
    EXPECT_EQ(cell(31, 12, 0), last);
    EXPECT_EQ(cell(31, 12, 2), serialOf(QDate(2028, 12, 31)));
    // 29 February exists in 2028 and maps to its serial; the cell for 30 February maps to 0.
    EXPECT_EQ(cell(29, 2, 2), serialOf(QDate(2028, 2, 29)));
    EXPECT_EQ(cell(30, 2, 2), 0);
    // 31 April does not exist, so its cell stays empty.
    EXPECT_EQ(text(31, 4), QString());
    // Begun the year before: the real start time on 1 January.
    EXPECT_EQ(text(1, 1), QStringLiteral("Sat   \r\n09:00 Beispiel, Hans [Dr. Adler]"));
    // For a common year, such as 2027, the plan covers 365 days.
    EXPECT_EQ(overview::YearPlanDays(vb::DateSerial(2027, 1, 1)), 365);
}

TEST_F(YearPlanTest, ADateBoxWithoutADateKeepsThePlan) {
    showWeeks();
    const QString before = text(1, 1);
    // With the date box empty, the fill shows the prompt and leaves the grid as it was.
    clearDateBox();
    PromptScript prompts;
    prompts.expectMessage(QStringLiteral("Please enter the start date for the year schedule"));
    overview::Fill_YearTableWeeks(window());
    EXPECT_EQ(text(1, 1), before);
}

// The network share drops as the program reads the file, and is back before the plan is filled
// again: the plan fills at once, with no message, although no statement has opened the file
// again since the drop.
TEST_F(YearPlanTest, FillsAtOnceOnceTheShareIsBackAfterADrop) {
    // The test is skipped where the simulated share cannot be set up, giving the reason it
    // reports.
    if (const QString why = SimulatedShare::unavailable(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    addAppointment(QStringLiteral("2026-12-18 09:00"), QStringLiteral("2026-12-18 10:00"),
                   QStringLiteral("D3;"), 10);
    SimulatedShare share;
    ASSERT_TRUE(share.mounted());
    // The program's connection is released so the data file can be copied onto the share.
    core::gDB_Release();
    ASSERT_TRUE(QFile::copy(data_.path(), share.backingPath(QStringLiteral("vesk.mdb"))));
    // Closes the connection to the share when the test ends, including on a failed assertion.
    const auto closeFirst = qScopeGuard([] { core::gDB_Release(); });
    ASSERT_TRUE(core::gDB_Open(share.path(QStringLiteral("vesk.mdb")), true));

    showWeeks();
    const QString before = text(1, 5);
    EXPECT_TRUE(before.contains(QStringLiteral("09:00 Muster, Erika"))) << before.toStdString();

    // The next read of the file fails, so this query must throw the unreachable error rather than
    // return.
    share.dropAtNextRead(QStringLiteral("vesk.mdb"));
    try {
        core::gDB.openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"),
                                db::RecordsetType::Snapshot);
        ADD_FAILURE() << "read while the share was down";
    } catch (const db::DbError& error) {
        EXPECT_EQ(error.number(), db::kErrUnreachable);
    }
    // The share is back, and filling again is expected to work without any prompt and with the
    // same text as before the drop.
    share.fail(SimulatedShare::Fail::Off);
    PromptScript prompts;
    showWeeks();
    EXPECT_TRUE(prompts.shown().empty());
    EXPECT_EQ(text(1, 5), before);
}

}  // namespace

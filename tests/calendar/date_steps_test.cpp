/*
 * Tests the calendar's date stepping, relative day words and day filter against a reference model
 * whose weekday table marks each day open or closed. closeWeekdays builds and installs that table.
 * Each step test converts a QDate to an OLE date, calls the step function and converts the result
 * back for comparison, then resets the reference data so later tests start from the defaults. The
 * day filter test inserts rows into a reference database and runs the filter as the condition of a
 * real query.
 */
#include "calendar/date_steps.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "platform/vb/ole_date.h"
#include "refdata/reference_model.h"
#include "support/refdata_fixture.h"

namespace {

// Gives the OLE date of a calendar day at midnight, the form the step functions take and return.
vb::OleDate day(int y, int m, int d) {
    return vb::toOleDate(QDate(y, m, d));
}

// Weekdays 1 Sunday .. 7 Saturday; the given ones are closed.
void closeWeekdays(std::initializer_list<int> closed) {
    ReferenceModelBuilder builder;
    refdata::ReferenceModel& model = builder.model();
    // Eight entries so weekday numbers 1..7 index the list directly; entry 0 is left as
    // constructed.
    model.gWeekdays = QList<refdata::WeekdayRec>(8);
    for (int d = 1; d <= 7; ++d) {
        // Every weekday starts open, so only the listed ones end closed and an empty list leaves
        // all seven open.
        model.gWeekdays[d].Enabled = refdata::kTrue;
    }
    for (int d : closed) {
        model.gWeekdays[d].Enabled = refdata::kFalse;
    }
    // Installing replaces the previous table, so each case of a loop sees only its own closed
    // days.
    builder.install();
}

}  // namespace

// Index 1 steps forward and 0 backwards. For example, 13 March 2026 is a Friday: with Sunday (1)
// and Saturday (7) closed, the next open day is Monday the 16th. With all seven closed the step
// still ends: four days on, Wednesday the 11th to Sunday the 15th, or four days back to Saturday
// the 7th.
TEST(DateSteps, DayStepSkipsClosedWeekdaysInBothDirections) {
    struct Case {
        const char* title;
        std::initializer_list<int> closed;
        QDate from;
        int index;
        QDate to;
    };
    const Case cases[] = {
        {"forward from Friday over the weekend", {1, 7}, QDate(2026, 3, 13), 1, QDate(2026, 3, 16)},
        {"back from Monday over the weekend", {1, 7}, QDate(2026, 3, 16), 0, QDate(2026, 3, 13)},
        {"forward on a worked day", {1, 7}, QDate(2026, 3, 10), 1, QDate(2026, 3, 11)},
        {"every day closed moves four days",
         {1, 2, 3, 4, 5, 6, 7},
         QDate(2026, 3, 11),
         1,
         QDate(2026, 3, 15)},
        {"every day closed, backwards",
         {1, 2, 3, 4, 5, 6, 7},
         QDate(2026, 3, 11),
         0,
         QDate(2026, 3, 7)},
        {"nothing closed", {}, QDate(2026, 3, 14), 1, QDate(2026, 3, 15)},
    };
    for (const Case& c : cases) {
        closeWeekdays(c.closed);
        // The title is streamed into the failure message so a failing case is named.
        EXPECT_EQ(vb::oleToDate(calendar::DayStep(vb::toOleDate(c.from), c.index)), c.to)
            << c.title;
    }
    // Without the reset the last installed table, with every day closed, would remain for other
    // tests.
    refdata::resetReferenceData();
}

// Saturday and Sunday are closed here, and the week steps still land on Saturdays, so the week
// step ignores the weekday table.
TEST(DateSteps, WeekAndMonthSteps) {
    closeWeekdays({1, 7});
    // A week from a Saturday is the next Saturday, closed or not.
    EXPECT_EQ(vb::oleToDate(calendar::WeekStep(day(2026, 3, 14), 1)), QDate(2026, 3, 21));
    EXPECT_EQ(vb::oleToDate(calendar::WeekStep(day(2026, 3, 14), 0)), QDate(2026, 3, 7));
    struct Case {
        QDate from;
        int index;
        QDate to;
    };
    // The month step keeps the day of the month but clamps it to the target month's length: 31
    // January 2026 goes to 28 February, and in the leap year 2028 to the 29th. Back from 31 March
    // gives 28 February, and mid-December steps into January of the next year.
    for (const Case& c : {Case{QDate(2026, 1, 31), 1, QDate(2026, 2, 28)},
                          Case{QDate(2028, 1, 31), 1, QDate(2028, 2, 29)},
                          Case{QDate(2026, 3, 31), 0, QDate(2026, 2, 28)},
                          Case{QDate(2026, 12, 15), 1, QDate(2027, 1, 15)}}) {
        EXPECT_EQ(vb::oleToDate(calendar::MonthStep(vb::toOleDate(c.from), c.index)), c.to)
            << qPrintable(c.from.toString(Qt::ISODate));
    }
    refdata::resetReferenceData();
}

// Differences -2..2 map in order to the ids 162..166; anything outside, as -3, 3 and 365 show,
// gives 0.
TEST(DateSteps, RelativeDayWords) {
    const std::pair<qint64, int> cases[] = {{-3, 0},  {-2, 162}, {-1, 163}, {0, 164},
                                            {1, 165}, {2, 166},  {3, 0},    {365, 0}};
    for (auto [days, id] : cases) {
        EXPECT_EQ(calendar::RelativeDayTextId(days), id) << days;
    }
}

TEST(DateSteps, DayFilterSelectsTheAppointmentsOverlappingTheDay) {
    // The filter is built under a German default locale, which is set back to C at the end of the
    // test.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ReferenceDatabase data;
    const vb::OleDate d = day(2026, 3, 11);
    // OLE dates count days, so an hour is a twenty-fourth of one.
    const double hour = 1.0 / 24.0;
    struct Row {
        int id;
        double begin;
        double end;
    };
    // Rows 1 and 2 overlap the day at its start and its end and are kept. Row 3 ends exactly at
    // the day's midnight and row 4 starts at the next midnight; both are left out, so a touching
    // boundary is no overlap. Row 5 lies inside the day.
    for (const Row& row : {Row{1, d - hour, d + hour},            // 23:00 the day before to 01:00
                           Row{2, d + 23 * hour, d + 25 * hour},  // 23:00 to 01:00 next day
                           Row{3, d - 2 * hour, d},               // ends exactly at midnight
                           Row{4, d + 1, d + 1 + hour},           // the next day
                           Row{5, d + 9 * hour, d + 10 * hour}}) {
        data.row(QStringLiteral("Termine"),
                 {{QStringLiteral("Kennummer"), row.id},
                  {QStringLiteral("Datum_Beginn"), vb::Variant::fromDate(row.begin)},
                  {QStringLiteral("Datum_Ende"), vb::Variant::fromDate(row.end)}});
    }
    // The filter is appended straight after "WHERE" with no space, so its text must open with its
    // own separator.
    db::Recordset rs = data.database().openRecordset(
        QStringLiteral("SELECT Kennummer FROM Termine WHERE") + calendar::BuildDayFilter(d) +
            QStringLiteral(" ORDER BY Kennummer"),
        db::RecordsetType::Snapshot);
    QList<int> ids;
    for (; !rs.eof(); rs.moveNext()) {
        ids << static_cast<int>(rs.value(QStringLiteral("Kennummer")).toDouble());
    }
    // Only 1, 2 and 5 remain, in id order from the ORDER BY.
    EXPECT_EQ(ids, (QList<int>{1, 2, 5}));
    QLocale::setDefault(QLocale::c());
}

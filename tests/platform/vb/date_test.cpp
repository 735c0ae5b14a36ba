/*
 * Checks the date layer built on OLE serial dates, where 0 is 1899-12-30 at midnight and the
 * fraction is the time of day. It covers parsing typed texts in German, US and C-locale order,
 * CDate, DateValue and TimeValue, DateSerial and TimeSerial roll-over, date parts and weekday
 * numbering, and DateAdd and DateDiff. at builds serials from calendar parts and shown prints them
 * back, so each expectation reads as a date. expectParses requires parseDateText and IsDate to
 * agree on every text before checking the value or the rejection.
 */
#include <gtest/gtest.h>

#include "locale_guard.h"
#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/date_parse.h"
#include "platform/vb/regional.h"
#include "platform/vb/vb_error.h"

using namespace vb;

namespace {

// Builds the serial of a local date and time; the time defaults to midnight.
OleDate at(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    return toOleDate(QDateTime(QDate(y, m, d), QTime(h, n, s)));
}

// Prints a serial to the second, so both date and time show in comparisons and failure output.
QString shown(OleDate value) {
    return oleToDateTime(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Number of the VbError the call raises, or 0 if it returns normally.
int errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.number();
    }
    return 0;
}

// One text to parse and the date and time expected, in shown's format.
struct ParseCase {
    const char* text;
    const char* expected;  // nullptr: no date
};

void expectParses(const ParseCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ParseCase& c = cases[i];
        OleDate value = 0;
        bool ok = parseDateText(QString::fromUtf8(c.text), value);
        // IsDate must accept exactly the texts parseDateText accepts.
        EXPECT_EQ(IsDate(QString::fromUtf8(c.text)), ok) << c.text;
        if (c.expected) {
            EXPECT_TRUE(ok) << c.text;
            EXPECT_EQ(shown(value), c.expected) << c.text;
        } else {
            // Prints what a wrongly accepted text was read as.
            EXPECT_FALSE(ok) << c.text << " read as " << shown(value).toStdString();
        }
    }
}

}  // namespace

TEST(DateParse, ReadsTextsInTheGermanOrder) {
    RegionalTest german;  // today is 6 March 2024
    // Years written as 29 or below go to 20xx and 30 or above to 19xx. A date without a year takes
    // the current year, and a time alone lands on 1899-12-30. "A" or "P" alone counts as AM or PM,
    // 12 AM is the hour after midnight, and 13 with PM is rejected. Bare numbers such as 45351 or
    // 2024 are not date texts, and trailing words are rejected.
    const ParseCase cases[] = {
        {"05.01.2024", "2024-01-05 00:00:00"},
        {"5.1.24", "2024-01-05 00:00:00"},
        {"05/01/2024 14:30", "2024-01-05 14:30:00"},
        {"5-1-2024 8:05:09", "2024-01-05 08:05:09"},
        {"14:30 05.01.2024", "2024-01-05 14:30:00"},
        {"05.01.", "2024-01-05 00:00:00"},
        {"5. Januar 2024", "2024-01-05 00:00:00"},
        {"Freitag, 5. Januar 2024", "2024-01-05 00:00:00"},
        {"5 Mär 2024", "2024-03-05 00:00:00"},
        {"2024-03-05", "2024-03-05 00:00:00"},
        {"29.02.2024", "2024-02-29 00:00:00"},
        {"01.01.29", "2029-01-01 00:00:00"},
        {"01.01.30", "1930-01-01 00:00:00"},
        {"1.1.99", "1999-01-01 00:00:00"},
        {"14:30", "1899-12-30 14:30:00"},
        {"8:00 A", "1899-12-30 08:00:00"},
        {"12:15 AM", "1899-12-30 00:15:00"},
        {"2:30 p", "1899-12-30 14:30:00"},
        {"8 PM", "1899-12-30 20:00:00"},
        {"31.02.2024", nullptr},
        {"29.02.2023", nullptr},
        {"13.13.2024", nullptr},
        {"25:00", nullptr},
        {"10:60", nullptr},
        {"13:00 PM", nullptr},
        {"45351", nullptr},
        {"2024", nullptr},
        {"", nullptr},
        {"xyz", nullptr},
        {"05..01.2024", nullptr},
        {"05.01.2024 x", nullptr},
    };
    expectParses(cases, std::size(cases));
}

TEST(DateParse, ReadsTextsInTheUsOrder) {
    RegionalTest us(QLocale::English, QLocale::UnitedStates);
    // The month comes first here, so 13/1/2024 would need month 13 and is rejected; month names
    // are read in English.
    const ParseCase cases[] = {
        {"1/5/2024", "2024-01-05 00:00:00"},
        {"01/05/24 2:30 PM", "2024-01-05 14:30:00"},
        {"1/5", "2024-01-05 00:00:00"},
        {"Jan 5, 2024", "2024-01-05 00:00:00"},
        {"January 5 2024", "2024-01-05 00:00:00"},
        {"13/1/2024", nullptr},
        {"2/31/2024", nullptr},
    };
    expectParses(cases, std::size(cases));
}

TEST(DateParse, AWorkstationWithoutRegionalSettingsUsesNumericDates) {
    // The C locale's own short date names the month ("14 Dec 2026"); typed dates could
    // then never match it.
    RegionalTest none(QLocale::C, QLocale::AnyTerritory);
    EXPECT_EQ(regionalShortDatePattern(), "dd/MM/yyyy");
    EXPECT_EQ(regionalDateOrder(), DateOrder::DayMonthYear);
    EXPECT_EQ(regionalDateSeparator(), QChar(u'/'));
    // Day comes first, so 12/14/2026 would need month 14 and is rejected.
    const ParseCase cases[] = {
        {"14/12/2026", "2026-12-14 00:00:00"},
        {"5/1/24", "2024-01-05 00:00:00"},
        {"12/14/2026", nullptr},
    };
    expectParses(cases, std::size(cases));
}

TEST(DateParse, ConvertsValuesAndSplitsDateAndTime) {
    RegionalTest german;
    // DateValue keeps the whole days and TimeValue the fraction, so a time-only text gives
    // DateValue 0.
    EXPECT_EQ(CDate("05.01.2024 14:30"), at(2024, 1, 5, 14, 30));
    EXPECT_EQ(DateValue("05.01.2024 14:30"), at(2024, 1, 5));
    EXPECT_EQ(TimeValue("05.01.2024 14:30"), at(1899, 12, 30, 14, 30));
    EXPECT_EQ(DateValue("14:30"), 0.0);
    // A number passes through CDate as the serial itself, yet IsDate on a plain number is false;
    // only a value held as a date counts.
    EXPECT_EQ(CDate(45351.5), 45351.5);
    EXPECT_EQ(CDate(Variant()), 0.0);
    EXPECT_FALSE(IsDate(45351.0));
    EXPECT_FALSE(IsDate(Variant::null()));
    EXPECT_TRUE(IsDate(Variant::fromDate(45351)));
    EXPECT_EQ(errorOf([] { CDate("31.02.2024"); }), kErrTypeMismatch);
    EXPECT_EQ(errorOf([] { CDate(Variant::null()); }), kErrInvalidUseOfNull);
    // 3,000,000 days lies past the year 9999, so CDate overflows.
    EXPECT_EQ(errorOf([] { CDate(3.0e6); }), kErrOverflow);
}

TEST(DateFunctions, SerialsRollOver) {
    const struct {
        int y, m, d;
        const char* expected;
    } dates[] = {
        {2024, 2, 29, "2024-02-29"}, {2024, 2, 30, "2024-03-01"}, {2024, 13, 1, "2025-01-01"},
        {2024, 3, 0, "2024-02-29"},  {2024, 0, 1, "2023-12-01"},  {2024, 1, -30, "2023-12-01"},
        {24, 1, 5, "2024-01-05"},    {70, 1, 5, "1970-01-05"},    {2023, 14, 31, "2024-03-02"},
    };
    // Months and days past their range carry over: day 0 is the previous month's last day, and
    // month 0 is the previous December. 2023-14-31 becomes 2024-02-31, then 2 March, and day -30
    // of January 2024 is 1 December 2023. Years 24 and 70 read as 2024 and 1970.
    for (const auto& c : dates)
        EXPECT_EQ(oleToDate(DateSerial(c.y, c.m, c.d)).toString(Qt::ISODate), c.expected)
            << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(errorOf([] { DateSerial(10000, 1, 1); }), kErrInvalidProcedureCall);

    // Minutes carry into hours and hours into days: 25 hours is day 1 at 01:00, and -1 hour is day
    // -1 at 23:00. The result is a plain serial, so 15 minutes times 4 is one hour.
    EXPECT_EQ(shown(TimeSerial(0, 90, 0)), "1899-12-30 01:30:00");
    EXPECT_EQ(shown(TimeSerial(25, 0, 0)), "1899-12-31 01:00:00");
    EXPECT_EQ(shown(TimeSerial(-1, 0, 0)), "1899-12-29 23:00:00");
    EXPECT_EQ(shown(TimeSerial(0, 15, 0) * 4), "1899-12-30 01:00:00");
}

TEST(DateFunctions, PartsAndWeekdays) {
    RegionalTest german;
    OleDate d = at(2024, 3, 10, 14, 7, 9);  // a Sunday
    EXPECT_EQ(Year(d), 2024);
    EXPECT_EQ(Month(d), 3);
    EXPECT_EQ(Day(d), 10);
    EXPECT_EQ(Hour(d), 14);
    EXPECT_EQ(Minute(d), 7);
    EXPECT_EQ(Second(d), 9);
    // Weekday counts from the first day of the week: this Sunday is 1 from Sunday and 7 from
    // Monday. 6 March 2024, a Wednesday, is 4 from Sunday and 3 from the German region's Monday.
    EXPECT_EQ(Weekday(d), 1);
    EXPECT_EQ(Weekday(d, vbMonday), 7);
    EXPECT_EQ(Weekday(at(2024, 3, 6)), 4);
    EXPECT_EQ(Weekday(at(2024, 3, 6), vbUseSystemDayOfWeek), 3);  // Germany starts on Monday
    EXPECT_EQ(Weekday(-1.25), 6);                                 // Friday 29 December 1899
    // First-day values above 7 are rejected.
    EXPECT_EQ(errorOf([] { Weekday(0, 8); }), kErrInvalidProcedureCall);
    // Names come from the German region set above.
    EXPECT_EQ(MonthName(3), "März");
    EXPECT_EQ(MonthName(1, true), "Jan");
    EXPECT_EQ(WeekdayName(1), "Sonntag");
    EXPECT_EQ(WeekdayName(1, true, vbMonday), "Mo");
    EXPECT_EQ(errorOf([] { MonthName(13); }), kErrInvalidProcedureCall);
}

TEST(DateArithmetic, AddsAndClampsMonthEnds) {
    const struct {
        const char* interval;
        double number;
        OleDate from;
        const char* expected;
    } cases[] = {
        {"m", 1, at(2024, 1, 31, 9, 30), "2024-02-29 09:30:00"},
        {"m", 1, at(2023, 1, 31), "2023-02-28 00:00:00"},
        {"m", -1, at(2024, 3, 31), "2024-02-29 00:00:00"},
        {"yyyy", 1, at(2024, 2, 29), "2025-02-28 00:00:00"},
        {"q", 1, at(2024, 11, 30), "2025-02-28 00:00:00"},
        {"d", 1, at(2024, 2, 28, 23), "2024-02-29 23:00:00"},
        {"y", -1, at(2024, 3, 1), "2024-02-29 00:00:00"},
        {"w", 1, at(2024, 3, 1), "2024-03-02 00:00:00"},
        {"ww", 2, at(2024, 3, 1), "2024-03-15 00:00:00"},
        {"h", 2, at(2024, 3, 1, 23), "2024-03-02 01:00:00"},
        {"n", -90, at(2024, 3, 1, 0, 30), "2024-02-29 23:00:00"},
        {"s", 61, at(2024, 3, 1), "2024-03-01 00:01:01"},
        {"D", 2.5, at(2024, 3, 1), "2024-03-03 00:00:00"},
        {"h", 1, -1.25, "1899-12-29 07:00:00"},
    };
    // Month and year steps keep the time and clamp to the month's last day: 31 January plus a
    // month is 29 February in 2024 but 28 February in 2023. "y", "w" and "d" add days, "ww" weeks,
    // interval letters ignore case, and 2.5 days adds two. -1.25 is 29 December 1899 at 06:00, so
    // an hour later is 07:00.
    for (const auto& c : cases)
        EXPECT_EQ(shown(DateAdd(c.interval, c.number, c.from)), c.expected)
            << c.interval << " " << c.number;
    // An unknown interval fails, and so does a result past the supported range: 9000 years from
    // 1899 is beyond 9999.
    EXPECT_EQ(errorOf([] { DateAdd("x", 1, 0); }), kErrInvalidProcedureCall);
    EXPECT_EQ(errorOf([] { DateAdd("yyyy", 9000, 0); }), kErrInvalidProcedureCall);
}

TEST(DateArithmetic, DiffCountsBoundaries) {
    const struct {
        const char* interval;
        OleDate d1, d2;
        qint64 expected;
        int firstDay;
    } cases[] = {
        {"yyyy", at(2023, 12, 31, 23, 59), at(2024, 1, 1), 1, vbSunday},
        {"yyyy", at(2024, 1, 1), at(2024, 12, 31), 0, vbSunday},
        {"q", at(2024, 3, 31), at(2024, 4, 1), 1, vbSunday},
        {"m", at(2024, 1, 31), at(2024, 2, 1), 1, vbSunday},
        {"m", at(2024, 3, 1), at(2024, 1, 31), -2, vbSunday},
        {"d", at(2024, 3, 1, 23, 0), at(2024, 3, 2, 1, 0), 1, vbSunday},
        {"d", at(2024, 3, 1, 1, 0), at(2024, 3, 1, 23, 0), 0, vbSunday},
        {"y", at(2024, 3, 2), at(2024, 3, 1), -1, vbSunday},
        {"ww", at(2024, 3, 9), at(2024, 3, 10), 1, vbSunday},   // Saturday to Sunday
        {"ww", at(2024, 3, 10), at(2024, 3, 16), 0, vbSunday},  // Sunday to Saturday
        {"ww", at(2024, 3, 10), at(2024, 3, 11), 1, vbMonday},
        {"ww", at(2024, 3, 17), at(2024, 3, 3), -2, vbSunday},
        {"w", at(2024, 3, 4), at(2024, 3, 17), 1, vbSunday},
        {"w", at(2024, 3, 17), at(2024, 3, 4), -1, vbSunday},
        {"h", at(2024, 3, 1, 10, 59), at(2024, 3, 1, 11, 1), 1, vbSunday},
        {"h", at(2024, 3, 1, 10, 0), at(2024, 3, 1, 10, 59), 0, vbSunday},
        {"n", at(2024, 3, 1, 10, 0, 59), at(2024, 3, 1, 10, 1, 0), 1, vbSunday},
        {"n", at(2024, 3, 1, 10, 5), at(2024, 3, 1, 9, 0), -65, vbSunday},
        {"s", at(2024, 3, 1, 23, 59, 59), at(2024, 3, 2), 1, vbSunday},
        {"n", -1.25, at(1899, 12, 30), 1080, vbSunday},
    };
    // Boundaries crossed are counted, not whole spans: 31 December 23:59 to 1 January is one year,
    // and 23:00 to 01:00 the next day is one day. "ww" counts week starts passed, while "w" counts
    // whole seven-day spans, so 4 to 17 March is 1. In the last row, 06:00 on 29 December 1899 is
    // 18 hours, or 1080 minutes, before day 0.
    for (const auto& c : cases)
        EXPECT_EQ(DateDiff(c.interval, c.d1, c.d2, c.firstDay), c.expected)
            << c.interval << " " << shown(c.d1).toStdString() << " -> "
            << shown(c.d2).toStdString();
    // "hh" is not an interval name, though "h" is.
    EXPECT_EQ(errorOf([] { DateDiff("hh", 0, 1); }), kErrInvalidProcedureCall);
}

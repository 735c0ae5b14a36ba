/*
 * Checks vb::Format under fixed regional settings: date patterns in Germany and the US, number
 * patterns in both, and null, empty or missing patterns. Each test opens a RegionalTest, so the
 * default locale and the clock hold for its body only. It then hands expectFormats a list of
 * value, pattern and expected text.
 */
#include <gtest/gtest.h>

#include "locale_guard.h"
#include "platform/vb/format.h"

using namespace vb;

namespace {

// 5 March 2024 is a Tuesday, so the weekday names are known; the two times fall on either side of
// noon for the A/P and AM/PM markers.
const OleDate kMorning = toOleDate(QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9)));     // Tuesday
const OleDate kAfternoon = toOleDate(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));  // Tuesday

struct FormatCase {
    Variant value;
    const char* format;
    const char* expected;
};

// Uses EXPECT, so every case still runs after a mismatch; the message names the pattern and the
// value's own text.
void expectFormats(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases)
        EXPECT_EQ(Format(c.value, QString::fromUtf8(c.format)), QString::fromUtf8(c.expected))
            << c.format << " of " << c.value.toString().toStdString();
}

}  // namespace

TEST(Format, DatePatternsInGermany) {
    RegionalTest german;
    const Variant morning = Variant::fromDate(kMorning);
    const Variant afternoon = Variant::fromDate(kAfternoon);
    // Under German settings "/" becomes the region's ".", "mm" after an hour means minutes, and
    // midnight and noon show as 12 A and 12 P. "q w ww y" gives quarter 1, weekday 3 counting from
    // Sunday, week 10 and day 65 (31 + 29 + 5). 45356.0 is the serial of the same date: 45351 for
    // 29 February plus 5.
    expectFormats({
        {morning, "d", "5"},
        {morning, "dd", "05"},
        {morning, "Dd.mm.yyyy", "05.03.2024"},
        {morning, "Ddd", "Di"},
        {morning, "dddd, Dd.mm.yyyy", "Dienstag, 05.03.2024"},
        {morning, "d/m/yy", "5.3.24"},
        {morning, "mmm mmmm", "März März"},
        {morning, "mm/Dd/yyyy hh:nn:ss", "03.05.2024 08:07:09"},
        {morning, "yyyymmddhhnnss", "20240305080709"},
        {morning, "yyyymmDd_hhnn", "20240305_0807"},
        {morning, "yyyymm", "202403"},
        {morning, "h:nn", "8:07"},
        {morning, "hh:mm", "08:07"},
        {morning, "h:nn A/P", "8:07 A"},
        {afternoon, "h:nn A/P", "2:07 P"},
        {afternoon, "hh:nn am/pm", "02:07 pm"},
        {afternoon, "h:nn AM/PM", "2:07 PM"},
        {Variant::fromDate(toOleDate(QDateTime(QDate(2024, 3, 5), QTime(0, 30)))), "h:nn A/P",
         "12:30 A"},
        {Variant::fromDate(toOleDate(QDateTime(QDate(2024, 3, 5), QTime(12, 0)))), "h:nn A/P",
         "12:00 P"},
        {morning, "\"Tag\" d \\d", "Tag 5 d"},
        {morning, "q w ww y", "1 3 10 65"},
        {morning, "Short Date", "05.03.2024"},
        {morning, "Long Date", "Dienstag, 5. März 2024"},
        {morning, "Short Time", "08:07"},
        {morning, "Long Time", "08:07:09"},
        {morning, "General Date", "05.03.2024 08:07:09"},
        {"05.03.2024 14:07", "Ddd hh:nn", "Di 14:07"},
        {45356.0, "Dd.mm.yyyy", "05.03.2024"},
    });
}

// The named formats follow US settings: Short Date drops leading zeros, Long Time uses a 12-hour
// clock, and Medium Time keeps two hour digits.
TEST(Format, DatePatternsInTheUs) {
    RegionalTest us(QLocale::English, QLocale::UnitedStates);
    const Variant afternoon = Variant::fromDate(kAfternoon);
    expectFormats({
        {afternoon, "mm/Dd/yyyy hh:nn:ss", "03/05/2024 14:07:09"},
        {afternoon, "Ddd", "Tue"},
        {afternoon, "Dddd", "Tuesday"},
        {afternoon, "mmmm d, yyyy", "March 5, 2024"},
        {afternoon, "Short Date", "3/5/2024"},
        {afternoon, "Long Time", "2:07:09 PM"},
        {afternoon, "Medium Time", "02:07 PM"},
        {afternoon, "General Date", "3/5/2024 2:07:09 PM"},
    });
}

// 2.5 and -2.5 round away from zero, and -0.001 shown as "0,00" loses its sign. ";" splits the
// pattern into sections for positive, negative, zero and null values. "3,5" is read as a German
// number, "abc" comes back unchanged, and True formats as -1.
TEST(Format, NumbersInGermanyAndTheUs) {
    RegionalTest german;
    expectFormats({
        {1234.5, "Currency", "1.234,50 €"},
        {-1234.5, "Currency", "-1.234,50 €"},
        {1234.567, "Fixed", "1234,57"},
        {1234.5, "Standard", "1.234,50"},
        {0.125, "Percent", "12,50%"},
        {1234.5, "General Number", "1234,5"},
        {7, "000000", "000007"},
        {2.5, "0", "3"},
        {-2.5, "0", "-3"},
        {-0.001, "0.00", "0,00"},
        {0.125, "0.00", "0,13"},
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {5, "00", "05"},
        {123, "00", "123"},
        {0.5, "#.##", ",5"},
        {12345, "000-000", "012-345"},
        {-5, "0;(0)", "(5)"},
        {0, "0;(0);\"zero\"", "zero"},
        {Variant::null(), "0;(0);0;\"none\"", "none"},
        {"3,5", "0.0", "3,5"},
        {"abc", "0.00", "abc"},
        {true, "0", "-1"},
    });
    QLocale::setDefault(unitedStates());
    expectFormats({
        {1234.5, "Currency", "$1,234.50"},
        {1234.5, "Standard", "1,234.50"},
        {1234.5, "#,##0.00", "1,234.50"},
        {0.5, "Percent", "50.00%"},
    });
}

// With no pattern the value's own text appears, a date in the General Date form; null and empty
// values give empty text for every pattern shown here.
TEST(Format, NullEmptyAndNoPattern) {
    RegionalTest german;
    expectFormats({
        {Variant::null(), "", ""},
        {Variant::null(), "Dd.mm.yyyy", ""},
        {Variant(), "0.00", ""},
        {2.5, "", "2,5"},
        {true, "", "True"},
        {"text", "", "text"},
        {Variant::fromDate(kMorning), "", "05.03.2024 08:07:09"},
    });
}

/*
 * Checks how core derives the date globals gDateFormat, gDateSeparator and gDayMonthFormat from
 * the default QLocale or from a written sample, and how FormatDateInput, FormatTimeInput and
 * GetWeekStart turn typed text and dates into the program's form. The globals come from whichever
 * locale is default when initialisation runs, so the fixture sets the locale first and restores
 * both after every test.
 */
#include "core/date_formats.h"

#include <gtest/gtest.h>

#include <QLocale>

#include "platform/vb/date_arithmetic.h"
#include "platform/vb/date_functions.h"

namespace {

class DateFormatsTest : public ::testing::Test {
  protected:
    // Formats are reset before the locale captured when the fixture was built is restored, so the
    // next test starts from the default the run began with.
    void TearDown() override {
        core::resetDateFormats();
        QLocale::setDefault(savedLocale_);
    }
    // Order matters: InitDateFormat reads the default locale, so calling it first would keep the
    // previous locale's formats.
    void useLocale(const char* name) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        core::InitDateFormat();
    }

  private:
    QLocale savedLocale_;
};

TEST_F(DateFormatsTest, InitDateFormatFollowsTheRegionalShortDate) {
    const struct {
        const char* locale;
        const char* format;
        const char* separator;
        const char* dayMonth;
    } cases[] = {
        {"de_DE", "dd.mm.yyyy", ".", "dd.mm."},
        {"en_US", "mm/dd/yyyy", "/", "mm/dd/"},
        {"en_GB", "dd/mm/yyyy", "/", "dd/mm/"},
        {"sv_SE", "yyyy-mm-dd", "-", "-mm-dd"},
    };
    for (const auto& c : cases) {
        useLocale(c.locale);
        EXPECT_EQ(core::gDateFormat, QString::fromLatin1(c.format)) << c.locale;
        EXPECT_EQ(core::gDateSeparator, QString::fromLatin1(c.separator)) << c.locale;
        EXPECT_EQ(core::gDayMonthFormat, QString::fromLatin1(c.dayMonth)) << c.locale;
    }
}

// Day 22, month 11 and a four- or two-digit year can be read only one way, so the field order
// shows in the derived format. "33" yields "yy", and in the last sample the space after each dot
// stays in the format but not in the separator.
TEST_F(DateFormatsTest, PatternFromARegionalSample) {
    const struct {
        const char* sample;
        const char* format;
        const char* separator;
        const char* dayMonth;
    } cases[] = {
        {"22.11.3333", "dd.mm.yyyy", ".", "dd.mm."},
        {"11/22/3333", "mm/dd/yyyy", "/", "mm/dd/"},
        {"3333-11-22", "yyyy-mm-dd", "-", "-mm-dd"},
        {"22.11.33", "dd.mm.yy", ".", "dd.mm."},
        {"3333. 11. 22.", "yyyy. mm. dd.", ".", ". mm. dd."},
    };
    for (const auto& c : cases) {
        core::setDateFormatFromSample(QString::fromLatin1(c.sample));
        EXPECT_EQ(core::gDateFormat, QString::fromLatin1(c.format)) << c.sample;
        EXPECT_EQ(core::gDateSeparator, QString::fromLatin1(c.separator)) << c.sample;
        EXPECT_EQ(core::gDayMonthFormat, QString::fromLatin1(c.dayMonth)) << c.sample;
    }
}

// The locale decides the field order: "1.2.2024" is 1 February under de_DE and 2 January under
// en_US. Two-digit years become 20xx, surrounding spaces are trimmed, any of . / - , may separate
// fields, and an impossible date or unusable input gives an empty string.
TEST_F(DateFormatsTest, FormatDateInputInGermanAndUsSettings) {
    const struct {
        const char* locale;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"de_DE", "1.2.2024", "01.02.2024"},
        {"de_DE", "5.1.24", "05.01.2024"},
        {"de_DE", "01-02-24", "01.02.2024"},  // hyphens dropped: six digits
        {"de_DE", "010224", "01.02.2024"},
        {"de_DE", "01022024", "01.02.2024"},
        {"de_DE", "  01/02/2024 ", "01.02.2024"},
        {"de_DE", "1,2,2024", "01.02.2024"},
        {"de_DE", "0102202", ""},  // seven digits
        {"de_DE", "1.2.", ""},     // fewer than six characters
        {"de_DE", "31.02.2024", ""},
        {"de_DE", "xyz", ""},
        {"de_DE", "", ""},
        {"en_US", "2/1/2024", "02/01/2024"},
        {"en_US", "1.2.2024", "01/02/2024"},
        {"en_US", "01-02-24", "01/02/2024"},
        {"en_US", "010224", "01/02/2024"},
        {"en_US", "12312024", "12/31/2024"},
        {"en_US", "0102202", ""},
        {"en_US", "02/31/2024", ""},
    };
    for (const auto& c : cases) {
        useLocale(c.locale);
        EXPECT_EQ(core::FormatDateInput(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.expected))
            << c.locale << " " << c.typed;
    }
}

// gTimeFormat is assigned directly for each case. With "h:nn A/P" the hour moves to a 12-hour
// clock, so 14:30 gives "2:30 P", 12 gives "12:00 P" and 0:15 gives "12:15 A"; a bare hour gains
// ":00".
TEST_F(DateFormatsTest, FormatTimeInputInBothTimeFormats) {
    const struct {
        const char* timeFormat;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"hh:nn", "8", "08:00"},         {"hh:nn", "14:30", "14:30"},
        {"hh:nn", "9:05", "09:05"},      {"hh:nn", "xyz", ""},
        {"hh:nn", "25:00", ""},          {"h:nn A/P", "8", "8:00 A"},
        {"h:nn A/P", "14:30", "2:30 P"}, {"h:nn A/P", "12", "12:00 P"},
        {"h:nn A/P", "0:15", "12:15 A"}, {"h:nn A/P", "xyz", ""},
    };
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    for (const auto& c : cases) {
        core::gTimeFormat = QString::fromLatin1(c.timeFormat);
        EXPECT_EQ(core::FormatTimeInput(QString::fromLatin1(c.typed)),
                  QString::fromLatin1(c.expected))
            << c.timeFormat << " " << c.typed;
    }
}

// 4 March 2024 is a Monday; every day of that week maps to it with its time of day kept, and a
// Sunday maps six days back, so 31 December 2023 gives 25 December.
TEST_F(DateFormatsTest, GetWeekStartGivesTheMondayAtTheSameTime) {
    const vb::OleDate monday = vb::DateSerial(2024, 3, 4);
    const struct {
        vb::OleDate date;
        vb::OleDate expected;
    } cases[] = {
        {monday, monday},
        {vb::DateSerial(2024, 3, 6) + vb::TimeSerial(10, 0, 0), monday + vb::TimeSerial(10, 0, 0)},
        {vb::DateSerial(2024, 3, 10), monday},
        {vb::DateSerial(2024, 3, 9) + vb::TimeSerial(23, 59, 59),
         monday + vb::TimeSerial(23, 59, 59)},
        {vb::DateSerial(2024, 1, 1), vb::DateSerial(2024, 1, 1)},
        {vb::DateSerial(2023, 12, 31), vb::DateSerial(2023, 12, 25)},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(core::GetWeekStart(c.date), c.expected) << c.date;
}

}  // namespace

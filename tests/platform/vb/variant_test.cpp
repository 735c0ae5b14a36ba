/*
 * Checks the OLE date conversions, where 0.0 is 1899-12-30 and the fraction is the time of day
 * rounded to whole seconds. It also checks how Variant turns into text, number and boolean under
 * US and German defaults, and that VbError is raised for non-numeric text and for null.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/vb/ole_date.h"
#include "platform/vb/variant.h"
#include "platform/vb/vb_error.h"

using namespace vb;

TEST(OleDate, RoundTripsDatesAndTimesToWholeSeconds) {
    EXPECT_EQ(toOleDate(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(toOleDate(QDate(2024, 2, 29)), 45351.0);
    EXPECT_EQ(oleToDateTime(45351.75), QDateTime(QDate(2024, 2, 29), QTime(18, 0)));
    // Before the epoch the fraction still counts forward into the day.
    EXPECT_EQ(oleToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(toOleDate(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    // 23:59:59.6 rounds into the next day.
    QDateTime late(QDate(2024, 3, 30), QTime(23, 59, 59, 600));
    EXPECT_EQ(oleToDate(toOleDate(late)), QDate(2024, 3, 31));
    // 10.4 seconds past midnight rounds down to 10.
    EXPECT_EQ(oleToTime(45351.0 + 10.4 / 86400.0), QTime(0, 0, 10));
}

TEST(Variant, ConvertsValuesToTextAndNumbersInTheRegionalFormat) {
    // The locale is set directly rather than through RegionalTest, so the last line of the test is
    // what puts C back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Variant().toString(), "");
    EXPECT_EQ(Variant().toDouble(), 0.0);
    EXPECT_EQ(Variant(true).toDouble(), -1.0);
    EXPECT_EQ(Variant(true).toString(), "True");
    EXPECT_EQ(Variant(2.5).toString(), "2.5");
    EXPECT_EQ(Variant(1e20).toString(), "1E+20");
    // Currency text keeps four decimals: 1.23456 gives 1.2346.
    EXPECT_EQ(Variant::fromCurrency(1.23456).toString(), "1.2346");
    EXPECT_EQ(Variant(" 12.5 ").toDouble(), 12.5);
    // An "&H" prefix reads hexadecimal: FF is 255.
    EXPECT_EQ(Variant("&HFF").toDouble(), 255.0);
    EXPECT_TRUE(Variant("True").toBool());
    EXPECT_FALSE(Variant("0").toBool());
    EXPECT_THROW(Variant("abc").toDouble(), VbError);
    try {
        Variant::null().toString();
        FAIL();
    } catch (const VbError& e) {
        EXPECT_EQ(e.number(), kErrInvalidUseOfNull);
    }
    EXPECT_EQ(Variant::fromDate(45351.5).toString(), "2/29/2024 12:00:00 PM");
    // A date with no time fraction shows the date alone.
    EXPECT_EQ(Variant::fromDate(45351).toString(), "2/29/2024");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Variant(2.5).toString(), "2,5");
    EXPECT_EQ(Variant("2,5").toDouble(), 2.5);
    QLocale::setDefault(QLocale::c());
}

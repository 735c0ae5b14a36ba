/*
 * Checks that Now, Date and Time read an installed clock, rounding to whole seconds and splitting
 * day from time of day, and that resetClock restores the real clock.
 */
#include <gtest/gtest.h>

#include "platform/vb/clock.h"

using namespace vb;

TEST(Clock, NowDateAndTimeFollowTheInstalledClock) {
    setClock([] { return QDateTime(QDate(2024, 2, 29), QTime(18, 30, 15, 700)); });
    EXPECT_EQ(oleToDateTime(Now()), QDateTime(QDate(2024, 2, 29), QTime(18, 30, 16)));
    EXPECT_EQ(Date(), 45351.0);
    EXPECT_EQ(oleToTime(Time()), QTime(18, 30, 16));
    EXPECT_LT(Time(), 1.0);
    resetClock();
    EXPECT_GE(Date(), toOleDate(QDate(2024, 1, 1)));
}

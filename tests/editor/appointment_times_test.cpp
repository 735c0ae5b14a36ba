#include "editor/appointment_times.h"

#include <gtest/gtest.h>

#include <QDate>

#include "platform/vb/date_functions.h"
#include "platform/vb/ole_date.h"

namespace {

using editor::formatDuration;
using editor::minuteOfDay;

TEST(AppointmentTimes, WorkInWholeMinutes) {
    // Stored fractions a little below the minute still read as that minute.
    EXPECT_EQ(minuteOfDay(10.0 / 24.0 - 1e-9), 600);
    EXPECT_EQ(minuteOfDay(vb::toOleDate(QDate(2026, 3, 11)) + 10.0 / 24.0), 600);
    const vb::OleDate nine = 9.0 / 24.0;
    const vb::OleDate quarterPastTen = 10.25 / 24.0;
    EXPECT_EQ(editor::secondsBetween(nine, quarterPastTen) / 60, 75);
    EXPECT_EQ(formatDuration(75), QStringLiteral("1:15"));
    EXPECT_EQ(formatDuration(5), QStringLiteral("0:05"));
    // A whole day or more shows without its days, as a time of day does.
    EXPECT_EQ(formatDuration(24 * 60 + 30), QStringLiteral("0:30"));
    EXPECT_EQ(minuteOfDay(editor::timeOfMinutes(1440 + 15)), 15);
    EXPECT_EQ(minuteOfDay(editor::timeOfMinutes(-15)), 1425);
}

TEST(AppointmentTimes, JoinAndCountDays) {
    const vb::OleDate day = vb::toOleDate(QDate(2026, 3, 11));
    EXPECT_DOUBLE_EQ(editor::joinDateTime(day + 0.7, 10.0 / 24.0), day + 10.0 / 24.0);
    EXPECT_EQ(editor::dayCount(day, day), 1);
    EXPECT_EQ(editor::dayCount(day, day + 2.9), 3);
    EXPECT_TRUE(editor::dateInRange(vb::toOleDate(QDate(9999, 12, 31))));
    EXPECT_FALSE(editor::dateInRange(vb::toOleDate(QDate(9999, 12, 31)) + 1));
}

TEST(AppointmentTimes, StepSkipsDaysNotWorkedThreeAtMost) {
    const vb::OleDate friday = vb::toOleDate(QDate(2026, 3, 13));
    const vb::OleDate monday = vb::toOleDate(QDate(2026, 3, 16));
    const auto weekdaysOnly = [](int weekday) { return weekday >= 2 && weekday <= 6; };
    EXPECT_EQ(editor::stepWorkedDay(friday, 1, weekdaysOnly), monday);
    EXPECT_EQ(editor::stepWorkedDay(monday, -1, weekdaysOnly), friday);
    // Saturday to Tuesday closed: three extra days at most, so Tuesday is taken.
    const auto fromWednesday = [](int weekday) { return weekday >= 4 && weekday <= 6; };
    EXPECT_EQ(editor::stepWorkedDay(friday, 1, fromWednesday), friday + 4);
    EXPECT_EQ(vb::Weekday(friday + 4), 3);
}

}  // namespace

/*
 * Tests the alarm helpers against the fixture's fixed clock. They cover the text for how far an
 * appointment lies from now, an alarm's distance before a begin in one unit, the reverse step from
 * distance and unit to an alarm time, the state colour and the stepping of a time of day. Each
 * test lists cases built with at() and compares every case with the helper's result.
 */
#include <gtest/gtest.h>

#include "booking/alarm_distance.h"
#include "booking_fixture.h"

namespace {

class AlarmDistanceTest : public BookingFixture {};  // now is 08:00 of the fixture's day

// A begin after now reads as before and one at or before now as after, so equal times read "0
// minutes after". 08:00 a day later reads as 1 day rather than 24 hours, and 10:00 three days
// later reads as 3 days.
TEST_F(AlarmDistanceTest, AppointmentDistanceCountsClockChanges) {
    const struct {
        vb::OleDate begin;
        const char* text;
    } cases[] = {
        {at("08:45"), "45 minutes before appointment"},
        {at("08:00", 1), "1 days before appointment"},
        {at("06:00"), "2 hours after appointment"},
        {at("08:00"), "0 minutes after appointment"},
        {at("10:00", 3), "3 days before appointment"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(booking::AppointmentDistanceText(c.begin, now()), QString::fromUtf8(c.text));
}

// A zero distance is given in minutes. 90 minutes is not a whole number of hours, yet it reads as
// 1 hour. 23:30 to 23:10 the next day is under 24 hours but reads as 1 day, per the case's
// trailing comment.
TEST_F(AlarmDistanceTest, AlarmDistanceIsShownInTheLargestWholeUnit) {
    const struct {
        vb::OleDate alarm;
        vb::OleDate begin;
        qint64 distance;
        int unit;
    } cases[] = {
        {at("08:00"), at("10:00"), 2, booking::kAlarmHours},
        {at("08:30"), at("10:00"), 1, booking::kAlarmHours},  // 90 minutes
        {at("09:15"), at("10:00"), 45, booking::kAlarmMinutes},
        {at("10:00"), at("10:00"), 0, booking::kAlarmMinutes},
        {at("23:30"), at("23:10", 1), 1, booking::kAlarmDays},  // 24 hour changes
    };
    for (const auto& c : cases) {
        const booking::AlarmDistance d = booking::DeriveAlarmDistance(c.alarm, c.begin);
        EXPECT_EQ(d.distance, c.distance);
        EXPECT_EQ(d.unit, c.unit);
    }
}

// The result is an optional time that many units before the begin. 1.5 days before 10:00 is 22:00
// two days earlier, and 2.5 minutes takes 2, giving 09:58. No unit, 40000 minutes or 9e6 days give
// no value.
TEST_F(AlarmDistanceTest, AlarmFromDistanceRefusesWhatCannotFire) {
    EXPECT_DOUBLE_EQ(*booking::AlarmFromDistance(at("10:00"), 2, booking::kAlarmHours),
                     at("08:00"));
    EXPECT_DOUBLE_EQ(*booking::AlarmFromDistance(at("10:00"), 1.5, booking::kAlarmDays),
                     at("22:00", -2));
    EXPECT_DOUBLE_EQ(*booking::AlarmFromDistance(at("10:00"), 2.5, booking::kAlarmMinutes),
                     at("09:58"));  // halves to even
    EXPECT_FALSE(booking::AlarmFromDistance(at("10:00"), 2, std::nullopt));
    EXPECT_FALSE(booking::AlarmFromDistance(at("10:00"), 40000, booking::kAlarmMinutes));
    EXPECT_FALSE(booking::AlarmFromDistance(at("10:00"), 9e6, booking::kAlarmDays));
}

// The first argument is the begin and the second the alarm. A begin of 07:00, before now, gives
// the begun colour. An alarm of 07:30 before a 09:00 begin gives the passed colour, and 08:30,
// still ahead, gives the coming colour. With no alarm there is no colour. The steps treat 10:07 as
// 10:00 and move one step either way, while 10:15, already on a step, moves to 10:30.
TEST_F(AlarmDistanceTest, StateColourAndTimeSteps) {
    EXPECT_EQ(booking::AlarmStateColor(at("07:00"), at("06:00"), now()), booking::kAlarmBegunColor);
    EXPECT_EQ(booking::AlarmStateColor(at("09:00"), at("07:30"), now()),
              booking::kAlarmPassedColor);
    EXPECT_EQ(booking::AlarmStateColor(at("09:00"), at("08:30"), now()),
              booking::kAlarmComingColor);
    EXPECT_FALSE(booking::AlarmStateColor(at("09:00"), std::nullopt, now()));
    EXPECT_DOUBLE_EQ(booking::StepAlarmTime(timeOfDay("10:07"), 15, true), timeOfDay("10:15"));
    EXPECT_DOUBLE_EQ(booking::StepAlarmTime(timeOfDay("10:07"), 15, false), timeOfDay("09:45"));
    EXPECT_DOUBLE_EQ(booking::StepAlarmTime(timeOfDay("10:15"), 15, true), timeOfDay("10:30"));
}

}  // namespace

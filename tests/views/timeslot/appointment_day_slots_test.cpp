/*
 * Tests how AppointmentDaySlots splits an appointment's begin and end into one row range per shown
 * day of a time-slot grid, and how MinutesFromDayStart counts minutes. Times are built as OLE
 * dates on days of December 2026. The grid has three fixed rows followed by 15-minute slot rows
 * starting at 7:30. Each DaySlots value reads as {day index from the first shown day, first row,
 * last row}. An empty list means the appointment touches no slot row.
 */
#include "views/timeslot/appointment_day_slots.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTime>

#include "platform/vb/ole_date.h"

using timeslot::AppointmentDaySlots;
using timeslot::DaySlots;
using timeslot::SlotRows;

namespace {

// 2026-12-14 is a Monday.
constexpr int kMonthDay = 14;

// Adds a time-of-day fraction to a whole-day OLE date, so at(15, "08:00") is Tuesday at eight.
vb::OleDate at(int dayOfMonth, const char* hhmm) {
    const QTime time = QTime::fromString(QString::fromLatin1(hhmm), QStringLiteral("hh:mm"));
    return vb::toOleDate(QDate(2026, 12, dayOfMonth)) + vb::toOleTime(time);
}

// Three fixed rows, slot rows of 15 minutes from 7:30 to 18:00 (rows 3 to 45).
SlotRows weekRows() {
    SlotRows rows;
    rows.firstSlotRow = 3;
    // 18:00 is 630 minutes after 7:30, which is 42 steps of 15. Adding the 18:00 row itself gives
    // 43 slot rows, and those 43 rows sit after the 3 fixed rows.
    rows.rowCount = 3 + 43;
    rows.dayStart = vb::toOleTime(QTime(7, 30));
    rows.slotMinutes = 15;
    return rows;
}

struct SlotCase {
    const char* title;
    int beginDay;
    const char* begin;
    int endDay;
    const char* end;
    QList<DaySlots> expected;
};

TEST(AppointmentDaySlots, RowsAndDaysOfAWeekFromMonday) {
    const SlotRows rows = weekRows();
    // This is the 18:00 row, which is row 45 for this grid. Days that run on past the day end are
    // clipped to it.
    const int last = rows.lastRow();
    // Worked case: Monday 17:00 is 570 minutes after 7:30, so slot 38, row 41. Tuesday 9:00 would
    // be slot 6, row 9, but the end is exclusive, so Tuesday stops at row 8.
    const std::vector<SlotCase> cases = {
        {"Tuesday 8:00 to 8:30 covers the 8:00 and 8:15 rows",
         15,
         "08:00",
         15,
         "08:30",
         {{1, 5, 6}}},
        {"one minute covers its start slot", 15, "08:00", 15, "08:01", {{1, 5, 5}}},
        {"no length still covers its start slot", 15, "08:00", 15, "08:00", {{1, 5, 5}}},
        {"a start off the slot grid keeps its slot", 15, "08:10", 15, "08:20", {{1, 5, 6}}},
        {"Monday 17:00 to Tuesday 9:00 spans both days",
         14,
         "17:00",
         15,
         "09:00",
         {{0, 41, last}, {1, 3, 8}}},
        {"ending at midnight writes nothing into the next day",
         14,
         "17:00",
         15,
         "00:00",
         {{0, 41, last}}},
        {"begun on the Sunday before starts on Monday's first slot",
         13,
         "20:00",
         14,
         "09:00",
         {{0, 3, 8}}},
        {"ending after the Sunday ends on Sunday's last row",
         20,
         "17:00",
         22,
         "09:00",
         {{6, 41, last}}},
        {"over three days fills the middle day whole",
         14,
         "17:00",
         16,
         "08:00",
         {{0, 41, last}, {1, 3, last}, {2, 3, 4}}},
        {"before the day start is not placed", 16, "06:00", 16, "07:00", {}},
        {"after the day end is not placed", 16, "18:30", 16, "19:00", {}},
        {"starting exactly at the day end takes the last row",
         16,
         "18:00",
         16,
         "18:30",
         {{2, last, last}}},
        {"reaching into the day from before its start", 16, "06:00", 16, "08:00", {{2, 3, 4}}},
        {"a night from 23:00 to 1:00 touches no slot row", 16, "23:00", 17, "01:00", {}},
        {"wholly before the week", 10, "08:00", 11, "08:00", {}},
        {"wholly after the week", 21, "08:00", 21, "09:00", {}},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.title);
        // The view starts Monday at midnight. The third argument is the index of the last shown
        // day, so 6 shows Monday through Sunday.
        EXPECT_EQ(AppointmentDaySlots(rows, at(kMonthDay, "00:00"), 6, at(c.beginDay, c.begin),
                                      at(c.endDay, c.end)),
                  c.expected);
    }
}

TEST(AppointmentDaySlots, DaysCountFromTheFirstShownDayWhateverItsWeekday) {
    const SlotRows rows = weekRows();
    // A view of six days from a Wednesday: Thursday is day 1, the next Monday day 5.
    EXPECT_EQ(AppointmentDaySlots(rows, at(16, "00:00"), 5, at(17, "08:00"), at(17, "08:30")),
              (QList<DaySlots>{{1, 5, 6}}));
    // The 21st is the Monday after the Wednesday, so it is day 5, the last shown day. The 23rd
    // lies beyond the view, so day 5 is filled up to the last row.
    EXPECT_EQ(AppointmentDaySlots(rows, at(16, "00:00"), 5, at(21, "08:00"), at(23, "08:30")),
              (QList<DaySlots>{{5, 5, rows.lastRow()}}));
}

TEST(AppointmentDaySlots, AGridWithoutSlotRowsPlacesNothing) {
    SlotRows rows = weekRows();
    // With rowCount equal to firstSlotRow, no slot row exists at all.
    rows.rowCount = rows.firstSlotRow;
    EXPECT_TRUE(
        AppointmentDaySlots(rows, at(14, "00:00"), 6, at(14, "08:00"), at(14, "09:00")).isEmpty());
}

TEST(AppointmentDaySlots, MinutesCountClockChangesFromTheDayStart) {
    const vb::OleDate start = vb::toOleTime(QTime(7, 30));
    EXPECT_EQ(timeslot::MinutesFromDayStart(start, at(14, "08:00")), 30);
    // Midnight lies 7.5 hours before the 7:30 start, so the count is negative: -450 minutes.
    EXPECT_EQ(timeslot::MinutesFromDayStart(start, at(14, "00:00")), -450);
    // 59 seconds past the start still count as 0, so part minutes are not rounded up.
    EXPECT_EQ(timeslot::MinutesFromDayStart(start, at(14, "07:30") + 59 * vb::kOleOneSecond), 0);
}

}  // namespace

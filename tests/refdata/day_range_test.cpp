/*
 * Checks how the day grid is taken from the calendar pages: gSlotMinutes as a common divisor of
 * the counted pages' slot minutes, and gDayStart and gDayEnd as the widest window. installPages
 * replaces the reference data with one page per spec. SetDayRangeAllPages or
 * SetDayRangeForResource then writes the three globals that the cases read.
 */
#include "refdata/day_range.h"

#include <gtest/gtest.h>

#include "refdata/reference_model.h"
#include "support/refdata_fixture.h"

using namespace refdata;

namespace {

struct PageSpec {
    const char* name;
    int type;
    const char* resources;
    int slot;
    const char* begin;
    const char* end;
};

// Ids follow list order from 0; the type is set after dayPlanPage has built the record.
void installPages(const std::vector<PageSpec>& pages) {
    ReferenceModelBuilder builder;
    int id = 0;
    for (const PageSpec& spec : pages) {
        PageRec page =
            dayPlanPage(QString::fromUtf8(spec.name), QString::fromUtf8(spec.resources), spec.slot,
                        QString::fromUtf8(spec.begin), QString::fromUtf8(spec.end));
        page.PageType = static_cast<quint8>(spec.type);
        builder.page(id++, page);
    }
    builder.install();
}

struct RangeCase {
    const char* title;
    std::vector<PageSpec> pages;
    qint16 slot;
    const char* begin;
    const char* end;
};

// 15 and 20 give 5; a single 45 gives 15, 90 gives 30, and 60 with 120 gives 15, so the result is
// not always a page's own slot. Types 0 and 9 count when named; type 7 and unnamed pages do not.
// With none counted, the grid falls back to 15 minutes from 07:00 to 19:00. An end of 00:00 does
// not widen the window, and a slot of 0 is left out.
TEST(DayRange, CommonSlotAndWindowOverAllPages) {
    const std::vector<RangeCase> cases = {
        {"15 and 20 minutes",
         {{"A", 0, "", 15, "08:00", "17:00"}, {"B", 9, "", 20, "08:00", "17:00"}},
         5,
         "08:00",
         "17:00"},
        {"30 only", {{"A", 0, "", 30, "08:00", "17:00"}}, 30, "08:00", "17:00"},
        {"45", {{"A", 0, "", 45, "08:00", "17:00"}}, 15, "08:00", "17:00"},
        {"90", {{"A", 0, "", 90, "08:00", "17:00"}}, 30, "08:00", "17:00"},
        {"60 only",
         {{"A", 0, "", 60, "08:00", "17:00"}, {"B", 0, "", 120, "08:00", "17:00"}},
         15,
         "08:00",
         "17:00"},
        {"widest window",
         {{"A", 0, "", 15, "08:00", "17:00"}, {"B", 0, "", 15, "07:30", "18:30"}},
         15,
         "07:30",
         "18:30"},
        {"end at midnight does not count",
         {{"A", 0, "", 15, "08:00", "17:00"}, {"B", 0, "", 15, "09:00", "00:00"}},
         15,
         "08:00",
         "17:00"},
        {"only pages of the day and week plans with a name count",
         {{"", 0, "", 20, "05:00", "23:00"},
          {"Rough list", 7, "", 20, "05:00", "23:00"},
          {"A", 0, "", 30, "08:00", "17:00"}},
         30,
         "08:00",
         "17:00"},
        {"no page counted", {{"List", 7, "", 20, "05:00", "23:00"}}, 15, "07:00", "19:00"},
        {"slot 0 is left out", {{"A", 0, "", 0, "08:00", "17:00"}}, 15, "08:00", "17:00"},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.title);
        installPages(c.pages);
        SetDayRangeAllPages();
        EXPECT_EQ(gSlotMinutes, c.slot);
        EXPECT_DOUBLE_EQ(gDayStart, timeOfDay(QString::fromUtf8(c.begin)));
        EXPECT_DOUBLE_EQ(gDayEnd, timeOfDay(QString::fromUtf8(c.end)));
    }
    // Leaves no pages behind for later tests.
    resetReferenceData();
}

// For resource 1, the page listing "D1;" and the type 9 page with no list count, giving gcd(20,
// 30) = 10 and a window of 07:00 to 17:00; "D11;" does not match resource 1. Resource 11 takes
// pages 1 and 2: gcd(30, 7) = 1.
TEST(DayRange, ForOneResourceCountsThePagesThatShowIt) {
    installPages({
        {"Shows 1", 0, "D1;D2;", 20, "08:00", "17:00"},
        {"Shows all", 9, "", 30, "07:00", "16:00"},
        {"Shows 11", 0, "D11;D2;", 7, "05:00", "23:00"},
    });
    const float slotsBefore = gSlotsPerDay;
    SetDayRangeForResource(1);
    EXPECT_EQ(gSlotMinutes, 10);
    EXPECT_DOUBLE_EQ(gDayStart, timeOfDay("07:00"));
    EXPECT_DOUBLE_EQ(gDayEnd, timeOfDay("17:00"));
    EXPECT_EQ(gSlotsPerDay, slotsBefore);  // left to the calling layout

    SetDayRangeForResource(11);
    EXPECT_EQ(gSlotMinutes, 1);
    EXPECT_DOUBLE_EQ(gDayStart, timeOfDay("05:00"));
    resetReferenceData();
}

TEST(DayRange, GreatestCommonDivisor) {
    const std::vector<std::tuple<qint16, qint16, qint16>> cases = {
        {60, 0, 60}, {60, 45, 15}, {0, 15, 15}, {15, 20, 5}, {7, 7, 7},
    };
    // A zero argument yields the other value.
    for (const auto& [a, b, divisor] : cases)
        EXPECT_EQ(GreatestCommonDivisor(a, b), divisor) << a << ", " << b;
}

}  // namespace

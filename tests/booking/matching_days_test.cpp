#include <gtest/gtest.h>

#include "booking/matching_days.h"
#include "booking_fixture.h"

// Days on which ticked resources are free for one slot, and days holding free placeholders.
namespace {

using booking::BusyStretch;

class MatchingDaysTest : public BookingFixture {
  protected:
    // From Wednesday 2 June 2027, working time 08:00 to 17:45 (last row) in 15-minute
    // slots, Monday to Friday worked.
    static booking::MatchingDaysRequest request(const QList<int>& resources) {
        booking::MatchingDaysRequest r;
        r.start = at("00:00");
        r.searchDays = 10;
        for (int d = 2; d <= 6; ++d) {
            r.weekdayWorked[d] = true;
        }
        r.dayStart = timeOfDay(QStringLiteral("08:00"));
        r.dayEnd = timeOfDay(QStringLiteral("17:45"));
        r.slotMinutes = 15;
        r.resourceIds = resources;
        return r;
    }
    // Books resource `id` on day offset `day` for the whole working time.
    void fullDay(int id, int day) {
        addTermin(at("08:00", day), at("18:00", day), 5, QStringLiteral("D%1;").arg(id));
    }
};

TEST(DayHasFreeStretch, CursorWalksThroughTheDay) {
    const vb::OleDate day = vb::toOleDate(QDate(2027, 6, 2));
    const auto t = [day](const char* hhmm) { return day + timeOfDay(QString::fromLatin1(hhmm)); };
    struct Case {
        const char* what;
        QList<BusyStretch> busy;
        bool free;
    };
    const Case cases[] = {
        {"no appointment", {}, true},
        {"busy until the last row: the last slot is free", {{t("08:00"), t("17:45")}}, true},
        {"busy to the end", {{t("08:00"), t("18:00")}}, false},
        {"a gap of one slot between two",
         {{t("08:00"), t("12:00")}, {t("12:15"), t("18:00")}},
         true},
        {"a gap shorter than a slot", {{t("08:00"), t("12:00")}, {t("12:14"), t("18:00")}}, false},
        {"an appointment inside an earlier one leaves the cursor at the later end",
         {{t("08:00"), t("10:00")}, {t("09:30"), t("09:40")}, {t("10:10"), t("18:00")}},
         false},
        {"an appointment from the day before", {{t("07:00") - 1, t("18:00")}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(booking::DayHasFreeStretch(day, timeOfDay(QStringLiteral("08:00")),
                                             timeOfDay(QStringLiteral("17:45")), 15, c.busy),
                  c.free);
    }
}

TEST_F(MatchingDaysTest, EveryResourceMustBeFreeAndWeekendsArePassedOver) {
    // Resource 1 is busy on Wednesday, resource 2 on Thursday, resource 3 on Friday and
    // Monday; a free placeholder (type 1, no person) on Tuesday blocks nothing.
    fullDay(1, 0);
    fullDay(2, 1);
    fullDay(3, 2);
    fullDay(3, 5);
    addTermin(at("08:00", 6), at("18:00", 6), 0, QStringLiteral("D1;D2;D3;"), kPlaceholderType);
    const auto days = [this](const QList<int>& ids) {
        QList<int> offsets;
        for (vb::OleDate d : booking::FindMatchingDays(database(), request(ids))) {
            offsets << int(d - at("00:00"));
        }
        return offsets;
    };
    // Ten days from Wednesday: Saturday and Sunday are passed over, the last is Friday.
    EXPECT_EQ(days({1, 2}), (QList<int>{2, 5, 6, 7, 8, 9}));
    EXPECT_EQ(days({1, 2, 3}), (QList<int>{6, 7, 8, 9}));
    EXPECT_EQ(days({}), QList<int>{});

    // Only the listed days are tested when a placeholder search gave some.
    booking::MatchingDaysRequest listed = request({2, 3});
    listed.candidates = {at("00:00", 1), at("00:00", 2), at("00:00", 6)};
    EXPECT_EQ(booking::FindMatchingDays(database(), listed), QList<vb::OleDate>{at("00:00", 6)});
}

TEST_F(MatchingDaysTest, PlaceholderDaysCarryTheTypeAndEveryTickedResource) {
    addTermin(at("09:00", 1), at("10:00", 1), 0, QStringLiteral("D1;D2;"), kBlockingType);
    addTermin(at("09:00", 2), at("10:00", 2), 0, QStringLiteral("D1;"), kBlockingType);
    addTermin(at("11:00", 2), at("12:00", 2), 0, QStringLiteral("D2;"), kBlockingType);
    addTermin(at("09:00", 3), at("10:00", 3), 7, QStringLiteral("D1;D2;"), kBlockingType);
    addTermin(at("09:00", 4), at("10:00", 4), 0, QStringLiteral("D1;D2;"), kPlaceholderType);
    addTermin(at("09:00", 40), at("10:00", 40), 0, QStringLiteral("D2;D1;"), kBlockingType);
    EXPECT_EQ(booking::FindPlaceholderDays(database(), at("13:00"), 30, kBlockingType, {1, 2}),
              QList<vb::OleDate>{at("00:00", 1)});
    EXPECT_EQ(booking::FindPlaceholderDays(database(), at("13:00"), 180, kBlockingType, {1}),
              (QList<vb::OleDate>{at("00:00", 1), at("00:00", 2), at("00:00", 40)}));
    EXPECT_EQ(booking::FindPlaceholderDays(database(), at("00:00", 2), 180, kBlockingType, {}),
              (QList<vb::OleDate>{at("00:00", 2), at("00:00", 40)}));
}

}  // namespace

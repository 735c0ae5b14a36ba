/*
 * Checks booking::FindNextFreeSlot three ways against the fixture's database. A reference search
 * in the fixture walks the same candidate grid and asks booking::CheckCollisions once per
 * candidate. A seeded random test fills twelve days with varied rows and compares outcome, start
 * and end over 128 request variants. A table of hand-built cases pins single rules of the day
 * window, weekdays and blocking, each on an emptied Termine table. A last test covers cancellation
 * through the callback and what is reported when the day limit runs out.
 */
#include <gtest/gtest.h>

#include <random>

#include "booking/collision_check.h"
#include "booking/free_slot_search.h"
#include "booking_fixture.h"
#include "platform/vb/date_functions.h"
#include "refdata/reference_model.h"

// The next free slot: candidates judged in memory from range reads of blocks of days must give
// exactly the slot that a collision query per candidate gives.
namespace {

using booking::FreeSlotOutcome;
using booking::FreeSlotRequest;
using booking::FreeSlotResult;

// Making addTermin public lets the case table's lambdas call it through a plain FreeSlotSearchTest
// reference.
class FreeSlotSearchTest : public BookingFixture {
  public:
    using BookingFixture::addTermin;  // for the cases' set-up

  protected:
    // Wednesday 2 June 2027 from 08:00; 08:00 to 18:00 in 15-minute steps, Monday to
    // Friday worked, 30 minutes long, resource 1 ticked.
    static FreeSlotRequest request(const QSet<int>& ticked = {1}) {
        FreeSlotRequest r;
        r.firstStart = at("08:00");
        r.lengthMinutes = 30;
        r.stepMinutes = 15;
        r.dayStartMinute = 8 * 60;
        r.dayEndMinute = 18 * 60;
        // searchDays caps how many day moves are allowed, unworked days included, before the
        // outcome is NotInRange.
        r.searchDays = 180;
        // Indices 2 to 6 are the values the reference loop looks up through vb::Weekday, so Monday
        // to Friday are worked and Saturday and Sunday stay unworked.
        for (int d = 2; d <= 6; ++d) {
            r.weekdayWorked[d] = true;
        }
        r.ticked = ticked;
        return r;
    }

    FreeSlotResult search(const FreeSlotRequest& r) {
        // The callback always answers true, so this search never ends as Cancelled; the
        // cancellation test passes its own.
        return booking::FindNextFreeSlot(database(), r, [] { return true; });
    }

    // The search as one collision check per candidate, candidate by candidate.
    FreeSlotResult searchByQueries(const FreeSlotRequest& r) {
        FreeSlotResult result;
        // A length of 0 falls back to one step, so a request with lengthMinutes 0 looks for a
        // 15-minute slot.
        const qint64 length = r.lengthMinutes > 0 ? r.lengthMinutes : r.stepMinutes;
        // Candidates are counted in whole minutes since the OLE epoch, so start / 1440 is the day
        // number and start % 1440 the minute of that day; rounding absorbs floating error in
        // firstStart.
        qint64 start = qRound64(r.firstStart * 1440.0);
        int moved = 0;
        for (;;) {
            qint64 day = start / 1440;
            // Only a candidate whose end passes dayEndMinute moves on, and one ending exactly at
            // it still fits. Example: 17:45 with 30 minutes ends at 18:15, past 18:00, so the
            // search goes to the next worked day at 08:00. A first candidate that fits is taken as
            // given, even before dayStartMinute or on an unworked day.
            while (start + length > day * 1440 + r.dayEndMinute) {
                int tries = 0;
                do {
                    ++day;
                    ++moved;
                    ++tries;
                } while (!r.weekdayWorked[vb::Weekday(double(day))] && tries <= 7);
                // tries counts the moves inside one overflow and moved counts all of them. Eight
                // moves without a worked day end as NoWorkedDay, and more than searchDays moves
                // end as NotInRange. A length longer than the day window overflows every day, so
                // it ends on one of these two.
                if (tries > 7 || moved > r.searchDays) {
                    result.outcome =
                        tries > 7 ? FreeSlotOutcome::NoWorkedDay : FreeSlotOutcome::NotInRange;
                    return result;
                }
                start = day * 1440 + r.dayStartMinute;
            }
            booking::CollisionRequest check;
            // The second argument is the minute of the day times 60, so begin and end fall on
            // exact minutes.
            check.begin = vb::joinOleDate(start / 1440, int(start % 1440) * 60);
            check.end = vb::joinOleDate((start + length) / 1440, int((start + length) % 1440) * 60);
            check.terminId = r.terminId;
            check.ticked = r.ticked;
            check.display = false;
            check.anyFree = r.anyFree;
            check.patId = r.patId;
            check.patSimultaneousProhibit = r.patSimultaneousProhibit;
            // A collision moves on by one step, not past the blocking row, so every grid step is
            // tried in order and the first free one wins.
            if (!booking::CheckCollisions(database(), check).HasCollisions) {
                result.outcome = FreeSlotOutcome::Found;
                result.start = check.begin;
                result.end = check.end;
                return result;
            }
            start += r.stepMinutes;
        }
    }
};

TEST_F(FreeSlotSearchTest, GivesTheSlotOfOneCollisionQueryPerCandidate) {
    // Twelve days of dense bookings on three resources: persons, placeholders, day notes,
    // bookings over several days and edges that touch exactly.
    std::mt19937 random(7);
    // Quarter hours counted from 07:30, so rows begin between 07:30 and 18:30. With 1 to 8
    // quarters of length, some of them reach outside the 08:00 to 18:00 window.
    std::uniform_int_distribution<int> minute(0, 11 * 4);
    std::uniform_int_distribution<int> length(1, 8);
    std::uniform_int_distribution<int> resource(1, 3);
    std::uniform_int_distribution<int> kind(0, 9);
    for (int day = 0; day < 12; ++day) {
        for (int k = 0; k < 14; ++k) {
            const vb::OleDate begin = at("07:30", day) + minute(random) * 15.0 / 1440.0;
            const vb::OleDate end = begin + length(random) * 15.0 / 1440.0;
            // pick decides the row. Below 6 it carries person 5 + pick, so person 5 appears for
            // the patId cases; 9 makes it blocking and every other value a placeholder.
            const int pick = kind(random);
            // Resource texts of several forms: a second resource, a service beside the
            // resource, a resource written with another kind's letter.
            QString resources = QStringLiteral("D%1;").arg(resource(random));
            if (pick == 0) {
                resources += QStringLiteral("D%1;").arg(resource(random));
            } else if (pick == 1) {
                resources += QStringLiteral("U1;");
            } else if (pick == 8) {
                resources = QStringLiteral("M%1;").arg(resource(random));
            }
            addTermin(begin, end, pick < 6 ? 5 + pick : 0, resources,
                      pick == 9 ? kBlockingType : kPlaceholderType);
        }
    }
    // A day note over the whole of day 3 with no resources; the case table expects day notes not
    // to block.
    addTermin(at("00:00", 3), at("00:00", 3) + 0.99, 0, QString(), refdata::gDayNoteStatusId);
    // A blocking row on D2 from noon of day 5 into the morning of day 6, so a booking crosses
    // midnight.
    addTermin(at("12:00", 5), at("09:00", 6), 0, QStringLiteral("D2;"), kBlockingType);
    const QList<QSet<int>> tickings{{1}, {2}, {1, 3}, {1, 2, 3}};
    // 13:05 lies off the 15-minute grid, 17:45 on day 2 leaves too little room for 150 minutes,
    // and 06:00 on day 4 is before the day window on a Sunday.
    const QList<vb::OleDate> starts{at("08:00"), at("13:05"), at("17:45", 2), at("06:00", 4)};
    for (const QSet<int>& ticked : tickings) {
        for (bool anyFree : {false, true}) {
            for (int patId : {-1, 5}) {
                for (int lengthMinutes : {0, 150}) {
                    for (vb::OleDate first : starts) {
                        FreeSlotRequest r = request(ticked);
                        r.firstStart = first;
                        r.anyFree = anyFree;
                        r.patId = patId;
                        r.patSimultaneousProhibit = patId > 0;
                        r.lengthMinutes = lengthMinutes;
                        // Fourteen allowed day moves let a request run past the twelve booked days
                        // into NotInRange.
                        r.searchDays = 14;
                        const FreeSlotResult fast = search(r);
                        const FreeSlotResult slow = searchByQueries(r);
                        SCOPED_TRACE(testing::Message()
                                     << "ticked " << ticked.size() << " anyFree " << anyFree
                                     << " person " << patId << " length " << lengthMinutes
                                     << " first " << first);
                        // A differing outcome stops the test at once. Start and end are compared
                        // only for Found, since the reference leaves them unset otherwise.
                        ASSERT_EQ(fast.outcome, slow.outcome);
                        if (fast.outcome == FreeSlotOutcome::Found) {
                            EXPECT_DOUBLE_EQ(fast.start, slow.start);
                            EXPECT_DOUBLE_EQ(fast.end, slow.end);
                        }
                    }
                }
            }
        }
    }
}

TEST_F(FreeSlotSearchTest, DayWindowWeekdaysAndWhatBlocks) {
    struct Case {
        const char* what;
        std::function<void(FreeSlotSearchTest&, FreeSlotRequest&)> prepare;
        FreeSlotOutcome outcome;
        vb::OleDate start;
    };
    const Case cases[] = {
        {"a slot ending exactly at the day's end fits",
         [](FreeSlotSearchTest& t, FreeSlotRequest&) {
             // Booked up to 17:30, so the first free candidate is 17:30, and its 30 minutes end
             // exactly at 18:00, which the end check accepts.
             t.addTermin(at("08:00"), at("17:30"), 5, QStringLiteral("D1;"));
         },
         FreeSlotOutcome::Found, at("17:30")},
        {"a minute later it moves to the next worked day (Friday)",
         [](FreeSlotSearchTest& t, FreeSlotRequest&) {
             // 17:30 now overlaps by a minute and 17:45 would end at 18:15, so the next candidate
             // is 08:00 one day later.
             t.addTermin(at("08:00"), at("17:31"), 5, QStringLiteral("D1;"));
         },
         FreeSlotOutcome::Found, at("08:00", 1)},
        {"Saturday and Sunday are passed over",
         [](FreeSlotSearchTest& t, FreeSlotRequest& r) {
             // Friday is booked until 18:00, so the moves pass Saturday and Sunday and land on
             // Monday 08:00, three days later.
             t.addTermin(at("08:00", 2), at("18:00", 2), 5, QStringLiteral("D1;"));
             r.firstStart = at("08:00", 2);
         },
         FreeSlotOutcome::Found, at("08:00", 5)},
        {"a placeholder without a person blocks; a day note does not",
         [](FreeSlotSearchTest& t, FreeSlotRequest&) {
             t.addTermin(at("08:00"), at("09:00"), 0, QStringLiteral("D1;"));
             t.addTermin(at("00:00"), at("00:00") + 0.99, 0, QString(), refdata::gDayNoteStatusId);
         },
         FreeSlotOutcome::Found, at("09:00")},
        {"an absence begun days before blocks until it ends",
         [](FreeSlotSearchTest& t, FreeSlotRequest&) {
             // Begun three days earlier, this row still covers 08:00 to 12:00 of the search day.
             t.addTermin(at("08:00") - 3, at("12:00"), 0, QStringLiteral("D1;"), kBlockingType);
         },
         FreeSlotOutcome::Found, at("12:00")},
        {"the edited appointment never blocks its own search",
         [](FreeSlotSearchTest& t, FreeSlotRequest& r) {
             // terminId names the row being edited, which is left out of the collisions, so its
             // own 08:00 slot is found.
             r.terminId = t.addTermin(at("08:00"), at("09:00"), 5, QStringLiteral("D1;"));
         },
         FreeSlotOutcome::Found, at("08:00")},
        {"strict: one of two ticked resources busy blocks",
         [](FreeSlotSearchTest& t, FreeSlotRequest& r) {
             t.addTermin(at("08:00"), at("10:00"), 5, QStringLiteral("D2;"));
             r.ticked = {1, 2};
         },
         FreeSlotOutcome::Found, at("10:00")},
        {"tolerant: one free ticked resource is enough",
         [](FreeSlotSearchTest& t, FreeSlotRequest& r) {
             t.addTermin(at("08:00"), at("10:00"), 5, QStringLiteral("D2;"));
             r.ticked = {1, 2};
             r.anyFree = true;
         },
         FreeSlotOutcome::Found, at("08:00")},
        {"the person's own appointment elsewhere blocks when forbidden",
         [](FreeSlotSearchTest& t, FreeSlotRequest& r) {
             t.addTermin(at("08:00"), at("08:45"), 9, QStringLiteral("D3;"));
             r.patId = 9;
             r.patSimultaneousProhibit = true;
         },
         FreeSlotOutcome::Found, at("08:45")},
        {"no worked weekday: stops after eight days",
         [](FreeSlotSearchTest&, FreeSlotRequest& r) {
             // 17:45 forces a move at once, and with no weekday worked the moves run out after
             // eight tries.
             r.firstStart = at("17:45");
             r.weekdayWorked = {};
         },
         FreeSlotOutcome::NoWorkedDay, 0},
        {"longer than the day window: never fits",
         [](FreeSlotSearchTest&, FreeSlotRequest& r) { r.lengthMinutes = 11 * 60; },
         FreeSlotOutcome::NotInRange, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts on an empty Termine table, so rows added by earlier cases don't block.
        database().execute(QStringLiteral("DELETE FROM Termine"));
        FreeSlotRequest r = request();
        c.prepare(*this, r);
        const FreeSlotResult result = search(r);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome == FreeSlotOutcome::Found) {
            EXPECT_DOUBLE_EQ(result.start, c.start);
        }
    }
}

TEST_F(FreeSlotSearchTest, StopsBetweenDaysWhenAskedAndReportsTheLastDayReached) {
    // D1 is booked from 08:00 to 18:00 for a week from Wednesday, so no 30-minute slot is free on
    // any of these days.
    for (int day = 0; day < 7; ++day) {
        addTermin(at("08:00", day), at("18:00", day), 5, QStringLiteral("D1;"));
    }
    int days = 0;
    const FreeSlotResult cancelled =
        booking::FindNextFreeSlot(database(), request(), [&days] { return ++days < 3; });
    EXPECT_EQ(cancelled.outcome, FreeSlotOutcome::Cancelled);
    EXPECT_EQ(days, 3);

    FreeSlotRequest r = request();
    // Four day moves reach Thursday, Friday, Saturday and Sunday; the fifth, Monday, is past the
    // limit.
    r.searchDays = 4;
    const FreeSlotResult none = search(r);
    EXPECT_EQ(none.outcome, FreeSlotOutcome::NotInRange);
    ASSERT_TRUE(none.movedDay);
    // Friday is the last day reached: Monday would be the fifth day moved.
    EXPECT_DOUBLE_EQ(none.dayOfStart, at("00:00", 2));
    // 17:30 is the last candidate tried on Friday, the latest whose 30 minutes end by 18:00.
    EXPECT_DOUBLE_EQ(none.start, at("17:30", 2));
}

}  // namespace

/*
 * Tests two overview features against the fixture's database. The first is the
 * appointment-sequence table, which InitTerminsequenzTable sets up for kind 1, 2 or 3 and
 * Fill_TerminsequenzTable fills. The second is the free-slot table: DayGaps finds one day's free
 * intervals from bookings sorted by start, and Fill_GapTable lists them day by day with a column
 * per marked resource. The sequence tests add appointments, fill the table, then read back ids,
 * texts, colours and print lines. The gap tests first set marked resources and the working day in
 * refdata globals; where "today" matters, the clock is fixed and reset afterwards.
 */
#include <gtest/gtest.h>

#include <QTime>

#include "core/program_state.h"
#include "overview_fixture.h"
#include "platform/db/database.h"
#include "platform/ui/grid_model.h"
#include "platform/vb/clock.h"
#include "refdata/reference_model.h"
#include "support/prompt_script.h"
#include "views/overview/appointment_sequence.h"
#include "views/overview/free_slot_table.h"

namespace {

class SequenceTest : public OverviewTest {
  protected:
    // The table is set up for the kind before it is filled. Later refills call only the fill,
    // after the selected resource or time span has changed.
    void showSequence(int page, int kind) {
        showPage(page);
        overview::InitTerminsequenzTable(window(), static_cast<qint16>(kind));
        overview::Fill_TerminsequenzTable(window());
    }
    // Reads the id stored in column 6, layer 0 of each data row. Row 0 is the heading and the last
    // row is the new-entry row, so both are skipped: with 5 rows, rows 1 to 3 are read.
    QList<int> ids() {
        QList<int> list;
        for (int r = 1; r < grid().rows() - 1; ++r) {
            list.append(cell(r, 6, 0));
        }
        return list;
    }
};

TEST_F(SequenceTest, EachKindListsItsPeriodWithANewEntryRow) {
    // Today is fixed at noon on 16 December 2026, so "past" lies before today.
    vb::setClock([] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); });
    const int past = addAppointment(QStringLiteral("2026-12-10 08:00"),
                                    QStringLiteral("2026-12-10 09:00"), QStringLiteral("D3;"), 10);
    const int today =
        addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 09:00"),
                       QStringLiteral("D3;U7;"), 10, 2, false, QStringLiteral("x-ray"));
    const int night = addAppointment(QStringLiteral("2026-12-16 22:00"),
                                     QStringLiteral("2026-12-17 02:00"), QStringLiteral("D4;"));
    const int saturday =
        addAppointment(QStringLiteral("2026-12-19 08:00"), QStringLiteral("2026-12-19 09:00"),
                       QStringLiteral("D3;"), 11);
    addAppointment(QStringLiteral("2026-12-19 10:00"), QStringLiteral("2026-12-19 11:00"),
                   QStringLiteral("D5;"), 11);

    // Kind 1: the page's days ("D3;D4;" with the all-resources entry chosen).
    showSequence(kSequencePage, 1);
    // The all-resources entry lists the D3 and D4 appointments, and the table is refilled to apply
    // it; the D5 appointment does not appear.
    window().SelectedResource = -1;
    overview::Fill_TerminsequenzTable(window());
    EXPECT_EQ(ids(), (QList<int>{today, night, saturday}));
    EXPECT_EQ(rowTexts(1), (QStringList{QStringLiteral("Wed"), QStringLiteral("16/12/2026"),
                                        QStringLiteral("08:00"), QString(), QStringLiteral("09:00"),
                                        QStringLiteral("[Dr. Adler]"),
                                        QStringLiteral("Control\u00A0Muster, Erika; x-ray")}));
    // The night appointment shares the previous row's day, so its weekday and date cells stay
    // empty. Its end date is shown because it ends on the 17th.
    EXPECT_EQ(
        rowTexts(2).mid(0, 7),
        (QStringList{QString(), QString(), QStringLiteral("22:00"), QStringLiteral("17/12/2026"),
                     QStringLiteral("02:00"), QStringLiteral("[Nurse]"), QStringLiteral("*")}));
    EXPECT_EQ(rowTexts(3).at(6), QStringLiteral("\u00A0Beispiel, Hans"));
    EXPECT_EQ(backColor(3, 0), 41215);
    // The date cell's text is empty, yet layer 0 still holds the day's serial.
    EXPECT_EQ(cell(2, 0, 0), serialOf(QDate(2026, 12, 16)));
    EXPECT_EQ(rowTexts(4),
              (QStringList{QStringLiteral(">>>"), QStringLiteral(">>>"), QStringLiteral(">>>"),
                           QStringLiteral(">>>"), QStringLiteral(">>>"), QStringLiteral(">>>"),
                           QStringLiteral("new entry : double-click here")}));
    // The new-entry row carries id 0, which is why ids() can leave it out by position alone.
    EXPECT_EQ(cell(4, 6, 0), 0);
    EXPECT_EQ(printLines().size(), 1 + 2 + 1 + 2);
    EXPECT_EQ(printLines().at(3), QStringLiteral("22:00 - 17/12/2026 02:00    * >   "));

    // Kind 2: the shown day; kind 3: the time span, here all.
    showSequence(kDaySequencePage, 2);
    EXPECT_EQ(ids(), (QList<int>{today, night}));
    // Span 0 lists all five appointments, earliest first. Span 2 keeps only past and today, and
    // the refill applies it without setting the table up again.
    window().CurrentTimeSpan = 0;
    showSequence(kAllSequencePage, 3);
    EXPECT_EQ(ids().size(), 5);
    EXPECT_EQ(ids().first(), past);
    window().CurrentTimeSpan = 2;
    overview::Fill_TerminsequenzTable(window());
    EXPECT_EQ(ids(), (QList<int>{past, today}));
    // The clock is reset so later tests run on the real time.
    vb::resetClock();
}

TEST_F(SequenceTest, NoRowsGiveTheNewEntryRowOnly) {
    showSequence(kSequencePage, 1);
    // With no appointments the grid holds only the heading and the new-entry row.
    EXPECT_EQ(grid().rows(), 2);
    EXPECT_EQ(text(1, 6), QStringLiteral("new entry : double-click here"));
}

// --- Free-slot table -----------------------------------------------------------------

vb::OleDate t(int h, int m) {
    // Gives a time of day as a fraction of a day, added to a day serial; t(12, 0) is 0.5.
    return vb::toOleTime(QTime(h, m));
}

TEST(DayGapsTest, GapsLieBetweenBookingsWithinTheWorkingDay) {
    const vb::OleDate day = vb::toOleDate(QDate(2026, 12, 16));
    // Each case gives bookings in any order and the gaps expected between 8:00 and 18:00.
    struct Case {
        const char* name;
        QList<overview::Gap> bookings;
        QList<overview::Gap> gaps;
    };
    // A free day gives the whole working day, and a two-minute gap is dropped while a three-minute
    // one is kept. Overlapping bookings merge, so the gap starts at their latest end, 11:00. A
    // booking from the day before is cut at 9:00, and one after 18:00 does not count.
    const std::vector<Case> cases = {
        {"free day", {}, {{day + t(8, 0), day + t(18, 0)}}},
        {"two minutes are no gap", {{day + t(10, 2), day + t(18, 0)}, {day, day + t(10, 0)}}, {}},
        {"three minutes are",
         {{day + t(8, 0), day + t(10, 0)}, {day + t(10, 3), day + t(18, 0)}},
         {{day + t(10, 0), day + t(10, 3)}}},
        {"overlapping bookings",
         {{day + t(8, 0), day + t(11, 0)},
          {day + t(10, 0), day + t(10, 30)},
          {day + t(12, 0), day + t(18, 0)}},
         {{day + t(11, 0), day + t(12, 0)}}},
        {"from the day before", {{day - 1, day + t(9, 0)}}, {{day + t(9, 0), day + t(18, 0)}}},
        {"a booking after the working day",
         {{day + t(8, 0), day + t(17, 0)}, {day + t(19, 0), day + t(20, 0)}},
         {{day + t(17, 0), day + t(18, 0)}}},
    };
    for (const Case& c : cases) {
        QList<overview::Gap> bookings = c.bookings;
        // DayGaps expects bookings sorted by start, and the second case is given out of order.
        std::sort(bookings.begin(), bookings.end(),
                  [](const auto& a, const auto& b) { return a.from < b.from; });
        const QList<overview::Gap> gaps = overview::DayGaps(day, t(8, 0), t(18, 0), bookings);
        ASSERT_EQ(gaps.size(), c.gaps.size()) << c.name;
        for (int i = 0; i < gaps.size(); ++i) {
            // The times are sums of doubles, so they are compared within a tolerance rather than
            // exactly.
            EXPECT_NEAR(gaps[i].from, c.gaps[i].from, 1e-9) << c.name;
            EXPECT_NEAR(gaps[i].to, c.gaps[i].to, 1e-9) << c.name;
        }
    }
}

class FreeSlotTableTest : public OverviewTest {};

TEST_F(FreeSlotTableTest, GapsOfMarkedResourcesAroundBookings) {
    refdata::gResources[3].Marked = refdata::kTrue;
    refdata::gResources[4].Marked = refdata::kTrue;
    refdata::gDayStart = t(8, 0);
    refdata::gDayEnd = t(17, 45);
    // Page 0 has slots of 15 minutes: the day ends at 18:00.
    const int booked =
        addAppointment(QStringLiteral("2026-12-16 09:00"), QStringLiteral("2026-12-16 10:00"),
                       QStringLiteral("D3;"), 10);
    // A pattern slot without a person does not count as booked; one of type 2 does.
    addAppointment(QStringLiteral("2026-12-16 11:00"), QStringLiteral("2026-12-16 12:00"),
                   QStringLiteral("D3;"), 0, 0, true);
    addAppointment(QStringLiteral("2026-12-16 13:00"), QStringLiteral("2026-12-16 14:00"),
                   QStringLiteral("D3;"), 0, 2);
    // The nurse is booked all day on the 16th, so that column is empty and grey on the first row.
    addAppointment(QStringLiteral("2026-12-16 08:00"), QStringLiteral("2026-12-16 18:00"),
                   QStringLiteral("D4;"), 11);
    EXPECT_NE(booked, 0);
    // On the 16th, D3 shows 08:00-09:00, then 10:00-13:00, because the 11:00 pattern slot without
    // a person is free, then 14:00-18:00, because the type-2 slot at 13:00 is booked.
    overview::Fill_GapTable(window(), QStringLiteral("16/12/2026"));

    EXPECT_EQ(rowTexts(0), (QStringList{QStringLiteral("Date"), QStringLiteral("Dr. Adler"),
                                        QStringLiteral("Nurse")}));
    EXPECT_EQ(rowTexts(1), (QStringList{QStringLiteral("Wed, 16/12/2026"),
                                        QStringLiteral("08:00-09:00"), QString()}));
    EXPECT_EQ(text(2, 1), QStringLiteral("10:00-13:00"));
    EXPECT_EQ(text(3, 1), QStringLiteral("14:00-18:00"));
    EXPECT_EQ(text(4, 1), QStringLiteral("08:00-18:00"));
    EXPECT_EQ(text(4, 2), QStringLiteral("08:00-18:00"));
    EXPECT_EQ(text(4, 0), QStringLiteral("Thu, 17/12/2026"));
    EXPECT_EQ(cell(4, 0, 0), serialOf(QDate(2026, 12, 17)));
    // Layer 1 of a heading cell holds its resource's id, here 4 for the nurse.
    EXPECT_EQ(cell(0, 2, 1), 4);
    // One colour per day, the same in every table; grey where there is no gap.
    EXPECT_EQ(backColor(1, 1), backColor(3, 1));
    EXPECT_NE(backColor(1, 1), backColor(4, 1));
    EXPECT_EQ(backColor(1, 2), 0x808080);
    const qint32 firstDay = backColor(1, 1);
    // A second fill gives the 16th the same colour again, so a day's colour does not depend on
    // earlier fills.
    overview::Fill_GapTable(window(), QStringLiteral("16/12/2026"));
    EXPECT_EQ(backColor(1, 1), firstDay);
    // Sundays are passed over; the search ends after 90 days (the last a Monday).
    bool sunday = false;
    for (int r = 1; r < grid().rows(); ++r) {
        sunday = sunday || text(r, 0).startsWith(QStringLiteral("Sun"));
    }
    EXPECT_FALSE(sunday);
    // Counting the 16th as day one, day 90 is 15 March 2027: 89 days on from a Wednesday, which
    // falls on a Monday.
    EXPECT_EQ(text(grid().rows() - 1, 0), QStringLiteral("Mon, 15/03/2027"));
    // The print list holds only the title.
    EXPECT_TRUE(printLines() == QStringList{window().PrintTitle});
}

TEST_F(FreeSlotTableTest, TheDayThatPasses150RowsIsTheLast) {
    refdata::gResources[3].Marked = refdata::kTrue;
    refdata::gDayStart = t(8, 0);
    refdata::gDayEnd = t(17, 45);
    // Two bookings a day leave three gaps: the table passes 150 rows on its 50th day.
    db::Transaction transaction(data_.database());
    // The bookings at 9:00 and 11:00 each last an hour, leaving gaps at 8-9, 10-11 and 12-18 on
    // every day.
    for (int d = 0; d < 70; ++d) {
        for (int hour : {9, 11}) {
            const vb::OleDate begin = at(QStringLiteral("2026-12-16 00:00")) + d + t(hour, 0);
            data_.database().execute(
                QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Resources, "
                               "Patient_Id, Status_Id) VALUES (?, ?, 'D3;', 10, 0)"),
                {vb::Variant::fromDate(begin), vb::Variant::fromDate(begin + t(1, 0))});
        }
    }
    transaction.commit();
    overview::Fill_GapTable(window(), QStringLiteral("16/12/2026"));
    // Fifty days of three rows bring the table to 150 gap rows; that day is kept whole and no
    // further day is added.
    EXPECT_EQ(grid().rows(), 1 + 50 * 3);
    EXPECT_EQ(text(grid().rows() - 3, 1), QStringLiteral("08:00-09:00"));
    EXPECT_EQ(text(grid().rows() - 1, 1), QStringLiteral("12:00-18:00"));
}

TEST_F(FreeSlotTableTest, WithoutMarkedResourcesThereIsNoTable) {
    PromptScript prompts;
    prompts.expectMessage(QStringLiteral("First select a valid resource"));
    // With no marked resource the fill only shows the message, and the grid keeps a single column.
    overview::Fill_GapTable(window(), QStringLiteral("16/12/2026"));
    EXPECT_EQ(grid().cols(), 1);
}

}  // namespace

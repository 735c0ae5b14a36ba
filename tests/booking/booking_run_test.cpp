/*
 * Tests booking runs. PlanSplitRun cuts one span into slices, PlanRepeatRun repeats it over
 * following days, and both refuse impossible plans before anything is written. BookRun writes the
 * steps of a plan with one edit stamp. A blocking step rolls the whole run back and the result
 * names the step. Cases cover consent to delete, resource lists holding an id beyond 16 bits, a
 * source appointment that gives way, a run without a resource and a write lock held by another
 * connection.
 */
#include <gtest/gtest.h>

#include "booking/booking_run.h"
#include "booking/edit_stamp.h"
#include "booking_fixture.h"
#include "core/date_formats.h"
#include "core/program_preferences.h"
#include "platform/vb/date_functions.h"

namespace {

using booking::Outcome;

// Each slot reads as day of month and begin time, then the end time, for example "02 09:00-09:30".
QStringList times(const QList<booking::Slot>& steps) {
    QStringList texts;
    for (const booking::Slot& slot : steps)
        texts << vb::oleToDateTime(slot.begin).toString("dd hh:mm") + "-" +
                     vb::oleToDateTime(slot.end).toString("hh:mm");
    return texts;
}

// Every weekday worked but Sunday.
booking::RepeatRule workedMondayToSaturday(double days) {
    booking::RepeatRule rule;
    rule.followingDays = days;
    for (int d = 2; d <= 7; ++d)
        rule.weekdayWorked[d] = true;
    return rule;
}

class BookingRunTest : public BookingFixture {};

// Two hours in 30-minute slices gives 4. 75 minutes is 2.5 slices and gives 2, while 105 minutes
// is 3.5 and gives 4, which agrees with rounding halves to even.
TEST_F(BookingRunTest, SplitGivesTheRoundedNumberOfSlices) {
    booking::RunPlan plan = booking::PlanSplitRun(at("09:00"), at("11:00"), 30);
    EXPECT_EQ(plan.count, 4);
    EXPECT_EQ(times(plan.steps), (QStringList{"02 09:00-09:30", "02 09:30-10:00", "02 10:00-10:30",
                                              "02 10:30-11:00"}));
    plan = booking::PlanSplitRun(at("09:00"), at("10:15"), 30);  // 2.5 gives 2
    EXPECT_EQ(times(plan.steps), (QStringList{"02 09:00-09:30", "02 09:30-10:00"}));
    plan = booking::PlanSplitRun(at("09:00"), at("10:45"), 30);  // 3.5 gives 4
    EXPECT_EQ(plan.count, 4);
}

// The refused plans are a zero or negative slice length, 1-minute slices over a 30-day span, and
// 99999 following days. A repeat beginning on 20 December 9999 is also refused; its refusal names
// the year and it has no steps.
TEST_F(BookingRunTest, ImpossibleRunsAreRefusedBeforeAnythingIsWritten) {
    EXPECT_FALSE(booking::PlanSplitRun(at("09:00"), at("10:00"), 0).refusal.isEmpty());
    EXPECT_FALSE(booking::PlanSplitRun(at("09:00"), at("10:00"), -15).refusal.isEmpty());
    EXPECT_FALSE(booking::PlanSplitRun(at("09:00"), at("09:00", 30), 1).refusal.isEmpty());
    EXPECT_FALSE(booking::PlanRepeatRun(at("09:00"), at("10:00"), workedMondayToSaturday(99999))
                     .refusal.isEmpty());
    const vb::OleDate lateBegin = vb::DateSerial(9999, 12, 20) + timeOfDay("09:00");
    const booking::RunPlan late = booking::PlanRepeatRun(lateBegin, lateBegin + timeOfDay("01:00"),
                                                         workedMondayToSaturday(20));
    EXPECT_TRUE(late.refusal.contains("9999")) << late.refusal.toStdString();
    EXPECT_TRUE(late.steps.isEmpty());
}

// The run covers Wednesday 2 to Tuesday 8 June, so count is 7 days, but Sunday the 6th is not
// worked, leaving 6 steps. Ticking Monday and Wednesday limits the steps to the 2nd and the 7th.
TEST_F(BookingRunTest, RepeatBooksWorkedOrTickedWeekdays) {
    // Wednesday 2 June 2027 and the 6 days after it; Sunday the 6th is not worked.
    booking::RunPlan plan =
        booking::PlanRepeatRun(at("09:00"), at("10:00"), workedMondayToSaturday(6));
    EXPECT_EQ(plan.count, 7);
    EXPECT_EQ(times(plan.steps),
              (QStringList{"02 09:00-10:00", "03 09:00-10:00", "04 09:00-10:00", "05 09:00-10:00",
                           "07 09:00-10:00", "08 09:00-10:00"}));
    booking::RepeatRule ticked = workedMondayToSaturday(6);
    ticked.weekdayTicked[vb::vbMonday] = ticked.weekdayTicked[vb::vbMonday + 2] =
        true;  // and Wednesday
    EXPECT_EQ(times(booking::PlanRepeatRun(at("09:00"), at("10:00"), ticked).steps),
              (QStringList{"02 09:00-10:00", "07 09:00-10:00"}));
}

// The 28 days from day 1 give days 1 to 7 and 15 to 21: with a distance of 2 weeks, every second
// week is booked and the others are skipped. Day numbers count from the fixture's day as 1.
TEST_F(BookingRunTest, OmittedWeeksSkipWholeWeeksThatCountTowardsTheDays) {
    booking::RepeatRule rule;
    rule.followingDays = 27;
    rule.omitWeeks = 2;
    rule.weekdayWorked.fill(true);
    const booking::RunPlan plan = booking::PlanRepeatRun(at("09:00"), at("10:00"), rule);
    QStringList days;
    for (const booking::Slot& slot : plan.steps)
        days << QString::number(int(slot.begin - at("00:00")) + 1);
    EXPECT_EQ(days, (QStringList{"1", "2", "3", "4", "5", "6", "7", "15", "16", "17", "18", "19",
                                 "20", "21"}));

    // The largest distance books the first week alone; a larger one is refused, however
    // many digits it has.
    rule.omitWeeks = booking::kMaxRunRows;
    EXPECT_EQ(booking::PlanRepeatRun(at("09:00"), at("10:00"), rule).steps.size(), 7);
    // Each of the three larger values is refused with a message naming kMaxRunRows, and none of
    // them yields steps.
    for (const double weeks : {booking::kMaxRunRows + 1.0, 306783379.0, 1e12}) {
        rule.omitWeeks = weeks;
        const booking::RunPlan refused = booking::PlanRepeatRun(at("09:00"), at("10:00"), rule);
        EXPECT_TRUE(refused.refusal.contains(QString::number(booking::kMaxRunRows)))
            << refused.refusal.toStdString();
        EXPECT_TRUE(refused.steps.isEmpty());
    }
}

// The earlier row already carries now() as its stamp, so the run takes a later stamp, shared by
// its 4 rows. The earlier row stays and no changelog rows are written.
TEST_F(BookingRunTest, RunWritesEveryStepWithOneStampOfItsOwn) {
    const int earlier = addTermin(at("08:00", -10), at("08:30", -10), 0, "D2;", kPlaceholderType,
                                  {{"Datum_Bearbeitung", vb::Variant::fromDate(now())}});
    booking::RunRequest request;
    request.parts = booking::BuildTerminSQL(newAppointment({1}), now(), QString());
    request.steps = booking::PlanSplitRun(at("09:00"), at("11:00"), 30).steps;
    request.now = now();
    const booking::BookingResult result = booking::BookRun(database(), request);
    ASSERT_TRUE(result.done()) << result.reason.toStdString();
    EXPECT_EQ(result.rowsWritten, 4);
    EXPECT_GT(result.stamp, now());  // the second of the clock was taken by another run
    EXPECT_EQ(rowsWithStamp(result.stamp), 4);
    EXPECT_EQ(count("Termine", QStringLiteral("Kennummer = %1").arg(earlier)), 1);
    EXPECT_EQ(count("tbl_termin_changelog"), 0);
}

// The Friday row on D1 holds person 12 and blocks the Friday step. blockedAt is that step's begin,
// the reason names day "04", and the rollback leaves only the earlier row.
TEST_F(BookingRunTest, BlockingStepRollsTheWholeRunBackAndNamesItsDay) {
    addTermin(at("09:00", 2), at("09:30", 2), 12, "D1;");  // Friday: a person's appointment
    booking::RunRequest request;
    request.parts = booking::BuildTerminSQL(newAppointment({1}), now(), QString());
    request.steps =
        booking::PlanRepeatRun(at("09:00"), at("10:00"), workedMondayToSaturday(6)).steps;
    request.now = now();
    const booking::BookingResult result = booking::BookRun(database(), request);
    EXPECT_EQ(result.outcome, Outcome::Collision);
    EXPECT_DOUBLE_EQ(result.blockedAt, at("09:00", 2));
    EXPECT_TRUE(result.reason.contains("04")) << result.reason.toStdString();
    EXPECT_EQ(count("Termine"), 1);
    // The time reads as the window shows times, on the 12-hour clock too.
    const QString timeFormat = core::gTimeFormat;
    core::gTimeFormat = QStringLiteral("h:nn A/P");
    const booking::BookingResult twelve = booking::BookRun(database(), request);
    core::gTimeFormat = timeFormat;
    EXPECT_TRUE(twelve.reason.contains(" 9:00 A ")) << twelve.reason.toStdString();

    // With the deletion on and persons not kept, the run replaces what lay on its days
    // when the user confirmed it; a booking made after that is neither deleted nor
    // overbooked.
    request.consent.deleteCollisions = true;
    // The rows on the steps' days for resource 1 are read now, as at the user's confirmation. The
    // blocking row added afterwards on Monday the 7th is not among them and stops the run.
    request.consent.confirmedOnRun = booking::ReadRowsOnSteps(database(), request.steps, {1});
    const int since = addTermin(at("09:00", 5), at("09:30", 5), 0, "D1;", kBlockingType);
    const booking::BookingResult stopped = booking::BookRun(database(), request);
    EXPECT_EQ(stopped.outcome, Outcome::Collision);
    EXPECT_DOUBLE_EQ(stopped.blockedAt, at("09:00", 5));
    EXPECT_EQ(count("Termine"), 2);
    // With that row gone, the run deletes the person's Friday row it was allowed to replace and
    // writes its 6 steps, leaving 6 rows.
    database().execute("DELETE FROM Termine WHERE Kennummer = ?", {since});
    const booking::BookingResult replaced = booking::BookRun(database(), request);
    ASSERT_TRUE(replaced.done()) << replaced.reason.toStdString();
    EXPECT_EQ(replaced.rowsDeleted, 1);
    EXPECT_EQ(count("Termine"), 6);
    EXPECT_EQ(count("Termine", "Patient_Id = 12"), 0);
}

// Rows whose lists hold an id beyond 16 bits count up to that item: the run stops on the
// resource named before it and books over the one named after it.
TEST_F(BookingRunTest, ListWithAnIdBeyond16BitsCountsUpToThatItem) {
    // The first row names D1 after the item beyond 16 bits. The second names D2 before it.
    addTermin(at("09:00", 1), at("09:30", 1), 12, "R9e9;D1;");
    addTermin(at("09:00", 2), at("09:30", 2), 12, "D2;G9D9;");
    booking::RunRequest request;
    request.steps =
        booking::PlanRepeatRun(at("09:00"), at("10:00"), workedMondayToSaturday(6)).steps;
    request.now = now();
    request.parts = booking::BuildTerminSQL(newAppointment({2}), now(), QString());
    // On resource 2 the Friday row blocks, since D2 is named before the large item.
    const booking::BookingResult stopped = booking::BookRun(database(), request);
    EXPECT_EQ(stopped.outcome, Outcome::Collision) << stopped.reason.toStdString();
    EXPECT_DOUBLE_EQ(stopped.blockedAt, at("09:00", 2));
    EXPECT_EQ(count("Termine"), 2);

    request.parts = booking::BuildTerminSQL(newAppointment({1}), now(), QString());
    // On resource 1 the Thursday row names D1 only after the large item, so all six steps are
    // written beside both rows.
    const booking::BookingResult booked = booking::BookRun(database(), request);
    ASSERT_TRUE(booked.done()) << booked.reason.toStdString();
    EXPECT_EQ(count("Termine"), 2 + 6);
}

// Both rows block from 09:00 to 11:00, and the two 60-minute steps on D1 overlap the source only.
TEST_F(BookingRunTest, SourceAppointmentGivesWayWhereAStepOverlapsIt) {
    const int source = addTermin(at("09:00"), at("11:00"), 0, "D1;", kBlockingType);
    const int elsewhere = addTermin(at("09:00"), at("11:00"), 0, "D2;", kBlockingType);
    booking::RunRequest request;
    request.parts = booking::BuildTerminSQL(newAppointment({1}), now(), QString());
    request.steps = booking::PlanSplitRun(at("09:00"), at("11:00"), 60).steps;
    request.sourceTerminId = source;
    request.sourceEditStamp = column(source, "Datum_Bearbeitung").toDouble();
    request.now = now();
    // Changed at another workstation since it was loaded, it blocks the run instead.
    database().execute("UPDATE Termine SET Datum_Bearbeitung = ? WHERE Kennummer = ?",
                       {vb::Variant::fromDate(at("07:59")), source});
    // The stamp recorded when the source was loaded no longer matches its row, so the source
    // counts as a collision.
    EXPECT_EQ(booking::BookRun(database(), request).outcome, Outcome::Collision);
    request.sourceEditStamp = at("07:59");
    // A placeholder taken over gives way only while it has no person.
    request.sourceTakenOverPlaceholder = true;
    database().execute("UPDATE Termine SET Patient_Id = 12 WHERE Kennummer = ?", {source});
    EXPECT_EQ(booking::BookRun(database(), request).outcome, Outcome::Collision);
    database().execute("UPDATE Termine SET Patient_Id = 0 WHERE Kennummer = ?", {source});
    // With a matching stamp and no person, the source is deleted. The run writes its 2 steps
    // beside the other row, leaving 3 rows.
    const booking::BookingResult result = booking::BookRun(database(), request);
    ASSERT_TRUE(result.done()) << result.reason.toStdString();
    EXPECT_EQ(count("Termine", QStringLiteral("Kennummer = %1").arg(source)), 0);
    EXPECT_EQ(count("Termine", QStringLiteral("Kennummer = %1").arg(elsewhere)), 1);
    EXPECT_EQ(count("Termine"), 3);
}

// With no resource the run is refused and no row is written.
TEST_F(BookingRunTest, RunWithoutResourceIsRefused) {
    booking::RunRequest request;
    request.parts = booking::BuildTerminSQL(newAppointment({}), now(), QString());
    request.steps = booking::PlanSplitRun(at("09:00"), at("11:00"), 30).steps;
    EXPECT_EQ(booking::BookRun(database(), request).outcome, Outcome::Refused);
    EXPECT_EQ(count("Termine"), 0);
}

// The holder lowers the busy timeout to 200 ms and keeps the lock while BookRun works on a second
// connection, so the run fails. The count runs after the scope has released the lock and finds no
// rows.
TEST_F(BookingRunTest, LockHeldTooLongFailsAndWritesNothing) {
    booking::RunRequest request;
    request.parts = booking::BuildTerminSQL(newAppointment({1}), now(), QString());
    request.steps = booking::PlanSplitRun(at("09:00"), at("11:00"), 30).steps;
    request.now = now();
    booking::BookingResult result;
    {
        WriteLockHolder lock(path());
        db::Database mine;
        mine.open(path());
        result = booking::BookRun(mine, request);
    }
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(count("Termine"), 0);
}

}  // namespace

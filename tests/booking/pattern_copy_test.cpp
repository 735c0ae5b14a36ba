/*
 * Tests pattern copies in two layers: PlanPatternCopy turns a request into target starts, a last
 * day and a refusal, and RunPatternCopy writes that plan into a reference database's Termine
 * table. The plan tests check week and day stepping, the snap of a mid-week target to its Monday,
 * date range limits and the cap on targets per run. The fixture tests seed a pattern week and
 * count rows per week to check which target rows are erased, kept or copied, and with which stamp.
 * A last test runs copies in a child process, kills it part way and checks that each run's rows
 * are all present or all absent.
 */
#include "booking/pattern_copy.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QThread>
#include <QTime>

#include "core/station_registration.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/vb/date_functions.h"
#include "support/refdata_fixture.h"
#include "support/test_process.h"

namespace {

vb::OleDate day(int y, int m, int d) {
    // DateSerial gives a whole number of days; at adds the time of day as the fraction.
    return vb::DateSerial(y, m, d);
}

vb::OleDate at(int y, int m, int d, int h, int min) {
    return day(y, m, d) + vb::toOleTime(QTime(h, min));
}

// Monday 7 December 2026 is the pattern week; the next Mondays follow.
const vb::OleDate kPattern = day(2026, 12, 7);
// Used as the request's now; the tests reuse it to spot rows that a run did not write.
const vb::OleDate kStamp = at(2026, 12, 1, 12, 0);

booking::PatternCopyRequest weekRequest(vb::OleDate target, int count) {
    booking::PatternCopyRequest request;
    request.mode = booking::CopyMode::Week;
    // Wednesday 9 December; the plan tests show the whole pattern week is used whichever day is
    // given.
    request.patternDate = kPattern + 2;  // any day of the pattern week
    request.targetDate = target;
    // count is the number of weeks after the first target: 0 copies one week, 3 copies four.
    request.count = count;
    request.now = kStamp;
    return request;
}

TEST(PatternCopyPlanTest, TargetsStepByWeeksOrDays) {
    struct Case {
        const char* name;
        booking::PatternCopyRequest request;
        QList<vb::OleDate> targets;
        vb::OleDate lastDay;
        bool markAsPattern;
    };
    booking::PatternCopyRequest wednesday = weekRequest(kPattern + 16, 1);
    booking::PatternCopyRequest everyOther = weekRequest(kPattern + 7, 4);
    everyOther.weekDistance = 2;
    booking::PatternCopyRequest negative = weekRequest(kPattern + 7, -3);
    // Day mode from Thursday 10 December with two more days.
    booking::PatternCopyRequest days = weekRequest(kPattern + 3, 2);
    days.mode = booking::CopyMode::Day;
    // One week runs Monday to Sunday, +7 to +13. The Wednesday target +16 snaps back to Monday
    // +14, and with weekDistance 2 the four further weeks yield weeks 1, 3 and 5 only. A negative
    // count acts like 0.
    const std::vector<Case> cases = {
        {"one week", weekRequest(kPattern + 7, 0), {kPattern + 7}, kPattern + 13, false},
        {"a Wednesday target and one more week",
         wednesday,
         {kPattern + 14, kPattern + 21},
         kPattern + 27,
         false},
        {"every other week",
         everyOther,
         {kPattern + 7, kPattern + 21, kPattern + 35},
         kPattern + 48,
         true},
        {"a negative count", negative, {kPattern + 7}, kPattern + 13, false},
        {"days", days, {kPattern + 3, kPattern + 4, kPattern + 5}, kPattern + 5, false},
    };
    for (const Case& c : cases) {
        booking::CopyRefusal refusal = booking::CopyRefusal::None;
        const booking::PatternCopyPlan plan = booking::PlanPatternCopy(c.request, refusal);
        EXPECT_EQ(refusal, booking::CopyRefusal::None) << c.name;
        QList<vb::OleDate> targets;
        for (const booking::CopyTarget& t : plan.targets) {
            targets.append(t.start);
        }
        EXPECT_EQ(targets, c.targets) << c.name;
        EXPECT_EQ(plan.lastDay, c.lastDay) << c.name;
        EXPECT_EQ(plan.markAsPattern, c.markAsPattern) << c.name;
    }
    booking::CopyRefusal refusal = booking::CopyRefusal::None;
    // The target's weekday counted from Monday: Wednesday gives 2.
    EXPECT_EQ(booking::PlanPatternCopy(wednesday, refusal).weekdayOffset, 2);

    // A range that holds the pattern week marks it; the day copy onto the pattern day and a
    // run past 31 December 9999 are refused before anything is planned.
    const booking::PatternCopyPlan around =
        booking::PlanPatternCopy(weekRequest(kPattern - 7, 2), refusal);
    // From the week before the pattern, two further weeks cover kPattern-7, kPattern and
    // kPattern+7; the middle target is the pattern week itself.
    ASSERT_EQ(around.targets.size(), 3);
    EXPECT_FALSE(around.targets[0].isPattern);
    EXPECT_TRUE(around.targets[1].isPattern);
    booking::PatternCopyRequest same = days;
    same.targetDate = same.patternDate;
    // refusal is not reset between these calls; each call writes it, as the final None after an
    // earlier OutOfRange shows.
    booking::PlanPatternCopy(same, refusal);
    EXPECT_EQ(refusal, booking::CopyRefusal::SameDay);
    // A second week from 20 December 9999 would run past 31 December 9999, while the single week
    // of count 0 still fits.
    booking::PlanPatternCopy(weekRequest(day(9999, 12, 20), 1), refusal);
    EXPECT_EQ(refusal, booking::CopyRefusal::OutOfRange);
    // A billion weeks is reported as OutOfRange, not as TooMany.
    booking::PlanPatternCopy(weekRequest(kPattern + 7, 1000000000), refusal);
    EXPECT_EQ(refusal, booking::CopyRefusal::OutOfRange);
    booking::PlanPatternCopy(weekRequest(day(9999, 12, 20), 0), refusal);
    EXPECT_EQ(refusal, booking::CopyRefusal::None);
}

// One run holds the write lock throughout: it copies at most 53 weeks or 366 days.
TEST(PatternCopyPlanTest, ARunIsBoundedByItsTargets) {
    struct Case {
        const char* name;
        booking::CopyMode mode;
        int count, weekDistance;
        bool refused;
    };
    // With weekDistance 2, count 105 spans weeks 0 to 105 and hits 0, 2, ..., 104: 53 targets; 106
    // adds week 106 as a 54th.
    const std::vector<Case> cases = {
        {"53 weeks", booking::CopyMode::Week, 52, 0, false},
        {"54 weeks", booking::CopyMode::Week, 53, 0, true},
        {"53 targets every other week", booking::CopyMode::Week, 105, 2, false},
        {"54 targets every other week", booking::CopyMode::Week, 106, 2, true},
        {"366 days", booking::CopyMode::Day, 365, 0, false},
        {"367 days", booking::CopyMode::Day, 366, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        booking::PatternCopyRequest request = weekRequest(kPattern + 7, c.count);
        request.mode = c.mode;
        request.weekDistance = c.weekDistance;
        booking::CopyRefusal refusal = booking::CopyRefusal::None;
        const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
        // Past the cap the plan is refused as TooMany; at the cap it holds exactly MaxCopyTargets
        // targets, 53 weeks or 366 days.
        EXPECT_EQ(refusal, c.refused ? booking::CopyRefusal::TooMany : booking::CopyRefusal::None);
        if (!c.refused) {
            EXPECT_EQ(plan.targets.size(), booking::MaxCopyTargets(c.mode));
        }
    }
}

class PatternCopyTest : public ::testing::Test {
  protected:
    // Read-only is global state; resetting it keeps the read-only setting of the failing-run test
    // out of later tests.
    void TearDown() override { core::gReadOnly = false; }

    // Inserts one row with status 0, not present and Info 'p'; basic is stored as -1 or 0. Returns
    // the table's row count after the insert.
    int add(vb::OleDate begin, vb::OleDate end, int person = 0, bool basic = false,
            const QString& resources = QStringLiteral("D3;")) {
        data_.database().execute(
            QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, "
                           "Status_Id, Basic, Anwesend, Info) VALUES (?, ?, ?, ?, 0, ?, 0, 'p')"),
            {vb::Variant::fromDate(begin), vb::Variant::fromDate(end), person, resources,
             basic ? -1 : 0});
        return count(QStringLiteral("1=1"));
    }
    int count(const QString& where, const QList<vb::Variant>& params = {}) {
        return static_cast<int>(
            data_.database()
                .openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine WHERE ") + where,
                               db::RecordsetType::ForwardOnly, params)
                .value(QStringLiteral("n"))
                .toDouble());
    }
    // Counts rows that begin in the seven days from monday, optionally narrowed by more.
    int inWeek(vb::OleDate monday, const QString& more = QStringLiteral("1=1")) {
        return count(QStringLiteral("Datum_Beginn >= ? AND Datum_Beginn < ? AND ") + more,
                     {vb::Variant::fromDate(monday), vb::Variant::fromDate(monday + 7)});
    }
    booking::PatternCopyResult run(const booking::PatternCopyRequest& request) {
        // The refusal is dropped here; a read-only refusal still comes back inside the result.
        booking::CopyRefusal refusal = booking::CopyRefusal::None;
        const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
        return booking::RunPatternCopy(data_.database(), request, plan);
    }
    // The pattern: Monday at midnight, Tuesday with a person, a pattern slot on Friday.
    void addPattern() {
        // Monday 00:00 to 01:00, no person, Basic 0.
        add(kPattern, kPattern + vb::toOleTime(QTime(1, 0)));
        add(at(2026, 12, 8, 9, 0), at(2026, 12, 8, 10, 0), 10);
        add(at(2026, 12, 11, 9, 0), at(2026, 12, 11, 10, 0), 0, true);
    }

    ReferenceDatabase data_;
};

TEST_F(PatternCopyTest, OneWeekOntoTheNextFourWithoutErasing) {
    addPattern();
    // An ordinary booking in a target week stays; another write stamped it in the second
    // the copy runs.
    add(at(2026, 12, 15, 9, 0), at(2026, 12, 15, 10, 0));
    data_.database().execute(
        QStringLiteral("UPDATE Termine SET Datum_Bearbeitung = ? WHERE Datum_Beginn = ?"),
        {vb::Variant::fromDate(kStamp), vb::Variant::fromDate(at(2026, 12, 15, 9, 0))});
    booking::PatternCopyRequest request = weekRequest(kPattern + 7, 3);
    // Nothing in the targets is removed, so the ordinary Tuesday row stays beside the copies.
    request.eraseTarget = false;
    const booking::PatternCopyResult result = run(request);
    ASSERT_EQ(result.status, booking::CopyStatus::Done) << result.error.toStdString();
    // 3 pattern rows times 4 target weeks.
    EXPECT_EQ(result.rowsCopied, 12);
    // The first target week holds its 3 copies plus the ordinary row.
    EXPECT_EQ(inWeek(kPattern + 7), 4);
    for (int week = 1; week <= 4; ++week) {
        const vb::OleDate monday = kPattern + 7 * week;
        // The row at the pattern's first midnight is copied like the others.
        EXPECT_EQ(count(QStringLiteral("Datum_Beginn = ?"), {vb::Variant::fromDate(monday)}), 1);
        EXPECT_EQ(inWeek(monday, QStringLiteral("Patient_Id = 10 AND Info = 'p'")), 1);
    }
    // More than one further week: every copy is a pattern appointment of the run.
    // ... with a stamp of its own.
    EXPECT_NE(result.stamp, kStamp);
    EXPECT_EQ(count(QStringLiteral("Basic = -1 AND Datum_Bearbeitung = ?"),
                    {vb::Variant::fromDate(result.stamp)}),
              12);
    // Only the ordinary row keeps kStamp: the run changed nothing it did not write.
    EXPECT_EQ(count(QStringLiteral("Datum_Bearbeitung = ?"), {vb::Variant::fromDate(kStamp)}), 1);
    // The week after the four targets stays empty.
    EXPECT_EQ(inWeek(kPattern + 35), 0);
    EXPECT_EQ(inWeek(kPattern), 3);
}

TEST_F(PatternCopyTest, ErasingKeepsWhatTheOptionsProtect) {
    addPattern();
    const vb::OleDate target = kPattern + 7;
    add(at(2026, 12, 14, 9, 0), at(2026, 12, 14, 10, 0), 0, true);   // a copy of earlier: goes
    add(at(2026, 12, 15, 9, 0), at(2026, 12, 15, 10, 0), 11, true);  // with a person: stays
    add(at(2026, 12, 16, 9, 0), at(2026, 12, 16, 10, 0));            // ordinary: stays
    booking::PatternCopyRequest request = weekRequest(target, 3);
    // With the default options the Basic row without a person is erased and the other two stay,
    // which gives 3 copies plus 2 kept rows.
    ASSERT_EQ(run(request).status, booking::CopyStatus::Done);
    EXPECT_EQ(inWeek(target), 3 + 2);
    EXPECT_EQ(inWeek(target, QStringLiteral("Patient_Id = 11")), 1);

    // Without the two protections every appointment of the area goes; each week holds the
    // pattern's three copies again.
    request.eraseBasicOnly = false;
    request.keepWithPersons = false;
    ASSERT_EQ(run(request).status, booking::CopyStatus::Done);
    for (int week = 1; week <= 4; ++week) {
        EXPECT_EQ(inWeek(kPattern + 7 * week), 3) << week;
    }
    EXPECT_EQ(inWeek(kPattern), 3);
}

TEST_F(PatternCopyTest, AWednesdayTargetTakesThePatternFromWednesdayOn) {
    addPattern();
    add(at(2026, 12, 15, 9, 0), at(2026, 12, 15, 10, 0), 0, true);  // Tuesday: before the target
    // kPattern+9 is Wednesday 16 December; the pattern's Monday and Tuesday rows fall before it in
    // the first week.
    booking::PatternCopyRequest request = weekRequest(kPattern + 9, 1);
    // Non-Basic pattern rows are copied as well; week +14 receiving all three confirms this.
    request.basicOnly = false;
    ASSERT_EQ(run(request).status, booking::CopyStatus::Done);
    // The first week: Friday's slot only; Tuesday's row stays. The next week: all three.
    EXPECT_EQ(inWeek(kPattern + 7), 2);
    EXPECT_EQ(inWeek(kPattern + 14), 3);
    // One further week: the copies keep the pattern's Basic values.
    EXPECT_EQ(inWeek(kPattern + 14, QStringLiteral("Basic = -1")), 1);
}

TEST_F(PatternCopyTest, AFailingRunWritesNothingAndAReadOnlyStationNothingAtAll) {
    addPattern();
    add(at(2026, 12, 21, 9, 0), at(2026, 12, 21, 10, 0), 0, true);
    // The trigger aborts any insert beginning after kPattern + 20, so the copies into the week
    // from kPattern+21 fail after the earlier weeks were written.
    db::Statement(
        db::connectionOf(data_.database()),
        QStringLiteral("CREATE TRIGGER full_book BEFORE INSERT ON Termine WHEN "
                       "NEW.Datum_Beginn > %1 BEGIN SELECT RAISE(ABORT, 'disk full'); END")
            .arg(kPattern + 20))
        .run();
    const booking::PatternCopyResult failed = run(weekRequest(kPattern + 7, 3));
    EXPECT_EQ(failed.status, booking::CopyStatus::Failed);
    // The database's own message is carried into the result's error.
    EXPECT_TRUE(failed.error.contains(QStringLiteral("disk full")));
    // The first week's copies and the erase of the third week are undone.
    EXPECT_EQ(inWeek(kPattern + 7), 0);
    // Week +14 still holds its Basic row, so the erase done inside the failed run was rolled back.
    EXPECT_EQ(inWeek(kPattern + 14), 1);

    // A read-only station is refused before anything is written; TearDown clears the flag.
    core::gReadOnly = true;
    const booking::PatternCopyResult refused = run(weekRequest(kPattern + 7, 0));
    EXPECT_EQ(refused.status, booking::CopyStatus::Refused);
    EXPECT_EQ(refused.refusal, booking::CopyRefusal::ReadOnly);
}

// --- A copy killed part way ---------------------------------------------------------------

constexpr const char* kCopierPathVariable = "VESK_TEST_PATTERN_COPY_DATABASE";
constexpr int kPatternRows = 20;
constexpr int kWeeks = 52;
// The child is normally killed long before all 400 runs finish.
constexpr int kRuns = 400;

// Runs only as the copying workstation of the test below: one 52-week copy after another,
// each with its own time stamp, until it is killed.
TEST(PatternCopyProcess, CopiesUntilKilled) {
    const QString path = qEnvironmentVariable(kCopierPathVariable);
    if (path.isEmpty()) {
        GTEST_SKIP() << "runs as the second process of PatternCopyKilled";
    }
    db::Database database;
    database.open(path);
    for (int i = 0; i < kRuns; ++i) {
        // kWeeks - 1 further weeks: 52 targets per run.
        booking::PatternCopyRequest request = weekRequest(kPattern + 7, kWeeks - 1);
        request.eraseTarget = false;
        // Stamps one second apart let the rows be grouped by run.
        request.now = kStamp + i * vb::kOleOneSecond;
        booking::CopyRefusal refusal = booking::CopyRefusal::None;
        const booking::PatternCopyPlan plan = booking::PlanPatternCopy(request, refusal);
        ASSERT_EQ(booking::RunPatternCopy(database, request, plan).status,
                  booking::CopyStatus::Done);
    }
}

TEST_F(PatternCopyTest, AKilledCopyLeavesAllOfItsRowsOrNone) {
    for (int i = 0; i < kPatternRows; ++i) {
        // 20 rows at 6-hour steps from Monday midnight, each 0.01 day (14.4 minutes) long, all
        // inside the pattern week.
        add(kPattern + i * 0.25, kPattern + i * 0.25 + 0.01);
    }
    TestProcess copier(QStringLiteral("PatternCopyProcess.CopiesUntilKilled"));
    copier.setVariable(kCopierPathVariable, data_.path());
    ASSERT_TRUE(copier.start());
    // Kill it once a run has been committed, in the middle of a later one.
    while (count(QStringLiteral("Datum_Beginn >= ?"), {vb::Variant::fromDate(kPattern + 7)}) == 0 &&
           copier.running()) {
        QThread::msleep(2);
    }
    // The extra wait lets a later run get under way before the kill.
    QThread::msleep(37);
    ASSERT_TRUE(copier.kill());

    // Groups every row after the pattern week by stamp; each group is one run.
    db::Recordset runs = data_.database().openRecordset(
        QStringLiteral("SELECT Datum_Bearbeitung, Count(*) AS n FROM Termine WHERE Datum_Beginn >= "
                       "? GROUP BY Datum_Bearbeitung"),
        db::RecordsetType::ForwardOnly, {vb::Variant::fromDate(kPattern + 7)});
    int complete = 0;
    for (; !runs.eof(); runs.moveNext()) {
        // A run is present only whole: 20 rows times 52 weeks = 1040, never a part.
        EXPECT_EQ(runs.value(QStringLiteral("n")).toDouble(), kPatternRows * kWeeks);
        ++complete;
    }
    EXPECT_GE(complete, 1);
    // The pattern week keeps its 20 rows.
    EXPECT_EQ(inWeek(kPattern), kPatternRows);
}

}  // namespace

/*
 * Tests two processes booking on one database file at once. Each test starts this same program a
 * second time through TestProcess, filtered to SecondWorkstationProcess.DoesItsPart, and passes
 * the role, database path, sync directory, name and a value in environment variables. Both
 * processes call meet on the sync directory before they race, so neither starts early. After the
 * race the first process checks the rows left in the database, and reads the second one's result
 * through passes(). The roles steps, same, edits, inserts, runs and kill each pair with one TEST_F
 * below.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "booking/booking_run.h"
#include "booking/collision_recheck.h"
#include "booking/delete_termine.h"
#include "booking/edit_stamp.h"
#include "booking/save_termin.h"
#include "booking_fixture.h"
#include "core/db_connection.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "support/file_barrier.h"
#include "support/test_process.h"

// Workstations booking on one database file at once: this test program runs again as the
// second workstation, told by environment variables what to do.
namespace {

// startSecond sets these variables and DoesItsPart reads them; an empty role variable means the
// program is running as the first workstation.
constexpr const char* kRoleVariable = "VESK_BOOKING_ROLE";
constexpr const char* kPathVariable = "VESK_BOOKING_DATABASE";
constexpr const char* kSyncVariable = "VESK_BOOKING_SYNC";
constexpr const char* kNameVariable = "VESK_BOOKING_NAME";
constexpr const char* kValueVariable = "VESK_BOOKING_VALUE";

// kRounds is the number of slots each workstation tries in bookEverySlot; kInserts is the number
// of rows each one writes in insertSameStart.
constexpr int kRounds = 500;
constexpr int kInserts = 200;

// OLE dates count in days, so 15.0 / 1440 is 15 minutes: round 4 begins one hour after round 0,
// and round 499 begins 124 h 45 min after it, so the rounds run on past midnight.
vb::OleDate slotBegin(int round) {
    return vb::toOleDate(QDate(2027, 6, 2)) + timeOfDay("08:00") + round * (15.0 / 1440);
}

// terminId and loadedEditStamp keep their defaults here, so callers that edit an existing row set
// them afterwards; now is read at call time, so a clock set with vb::setClock reaches the request.
booking::SaveRequest newSave(const QList<int>& resources, int person, int type, vb::OleDate begin,
                             const QString& info) {
    booking::TerminFields fields = BookingFixture::newAppointment(resources);
    fields.patId = person;
    fields.typeId = type;
    fields.info = info;
    booking::SaveRequest request;
    request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
    request.begin = begin;
    // Every request spans exactly one slot, the same length that slotBegin steps by.
    request.end = begin + 15.0 / 1440;
    request.typeSelected = true;
    request.now = vb::Now();
    return request;
}

// What one workstation's work ended with.
struct Tally {
    // done counts finished saves, failed counts Outcome::Failed and keeps the first reason, and
    // toldWhy counts any other result that has a reason; a result that is neither done nor failed
    // and has an empty reason is not counted at all.
    int done = 0;
    int toldWhy = 0;
    int failed = 0;
    QString firstFailure;
    void count(const booking::BookingResult& result) {
        if (result.done())
            ++done;
        else if (result.outcome == booking::Outcome::Failed) {
            // The post-increment makes this true only for the first failure, so firstFailure keeps
            // the earliest reason.
            if (failed++ == 0)
                firstFailure = result.reason;
        } else if (!result.reason.isEmpty())
            ++toldWhy;
    }
};

// Books every slot for its person as the window does: the check, the rules of the save
// button (a person's appointment can't be overbooked), then the save.
Tally bookEverySlot(db::Database& database, int person) {
    Tally tally;
    for (int round = 0; round < kRounds; ++round) {
        const vb::OleDate begin = slotBegin(round);
        try {
            // This is the same check the window runs on resource 1: when the first colliding row
            // is a person collision, the slot is refused without a save and counted as told why.
            const QList<booking::CollidingRow> shown =
                booking::ReadCollidingRows(database, begin, begin + 15.0 / 1440, {1}, -1);
            if (!shown.isEmpty() && shown.first().collisionClass == booking::kCollisionPerson) {
                ++tally.toldWhy;  // text 501
                continue;
            }
        } catch (const db::DbError& error) {
            tally.count(booking::BookingResult::failed(error.text()));
            continue;
        }
        // When the other workstation books the slot between the check and the save, the test
        // expects SaveTermin to come back with a reason rather than Failed.
        tally.count(booking::SaveTermin(
            database, newSave({1}, person, BookingFixture::kBlockingType, begin, QString())));
    }
    return tally;
}

// Inserts rows with one start; each save must give the id of its own row.
Tally insertSameStart(db::Database& database, const QString& name) {
    // Every row goes on resource 2 with the same start, slotBegin(0), and gets a unique note such
    // as "first7", so a returned id can be checked by its note.
    Tally tally;
    for (int i = 0; i < kInserts; ++i) {
        const QString info = name + QString::number(i);
        const booking::BookingResult result =
            booking::SaveTermin(database, newSave({2}, 0, 0, slotBegin(0), info));
        tally.count(result);
        // The row is read back by the id the save returned; a missing row, or a note that belongs
        // to another row, is counted as a failure.
        db::Recordset rs =
            database.openRecordset("SELECT Info FROM Termine WHERE Kennummer = ?",
                                   db::RecordsetType::ForwardOnly, {result.terminId});
        if (rs.eof() || rs.value("Info").toString() != info)
            tally.count(booking::BookingResult::failed("id of another row: " + info));
    }
    return tally;
}

// A run of one 15-minute slot from slotBegin(0), repeated on 364 following days with every weekday
// worked; the tests expect 365 rows, the first day plus the 364 following.
booking::RunRequest yearRun(int resource) {
    booking::RunRequest request;
    request.parts =
        booking::BuildTerminSQL(BookingFixture::newAppointment({resource}), vb::Now(), QString());
    booking::RepeatRule rule;
    rule.followingDays = 364;
    rule.weekdayWorked.fill(true);
    // Only the planned steps are taken from PlanRepeatRun.
    request.steps = booking::PlanRepeatRun(slotBegin(0), slotBegin(1), rule).steps;
    request.now = vb::Now();
    return request;
}

// The work of the second workstation.
TEST(SecondWorkstationProcess, DoesItsPart) {
    // With no role set, the test is skipped, so a normal run of the suite reports it as skipped
    // and does no work.
    const QString role = qEnvironmentVariable(kRoleVariable);
    if (role.isEmpty())
        GTEST_SKIP() << "runs as the second process of the tests below";
    installBookingModel();
    const QString sync = qEnvironmentVariable(kSyncVariable);
    const QString name = qEnvironmentVariable(kNameVariable);
    const QString value = qEnvironmentVariable(kValueVariable);
    // Both roles pin the clock to the moment the first process sent as an ISO string, with seconds
    // precision, so both workstations stamp within the same second.
    if (role == "runs" || role == "kill") {
        const QDateTime moment = QDateTime::fromString(value, Qt::ISODate);
        vb::setClock([moment] { return moment; });
    }
    db::Database database;
    database.open(qEnvironmentVariable(kPathVariable));
    // The barrier is reached only after the database is open, so startSecond in the first process
    // returns once this side can book.
    meet(sync, name, "first");
    Tally tally;
    if (role == "steps") {
        tally = bookEverySlot(database, 102);
    } else if (role == "same") {
        // The value is "id stamp": this side saves the same row, loaded with the same stamp as the
        // first process, with the note "second".
        booking::SaveRequest request = newSave({1}, 0, 0, slotBegin(0), name);
        request.terminId = value.section(' ', 0, 0).toInt();
        request.loadedEditStamp = value.section(' ', 1, 1).toDouble();
        tally.count(booking::SaveTermin(database, request));
    } else if (role == "edits") {
        // Saves rows first..last in turn, each as loaded with the run's stamp, and notes
        // the rows it saved.
        const int first = value.section(' ', 0, 0).toInt();
        const int last = value.section(' ', 1, 1).toInt();
        // The first process reads this file after the second one ends, so it learns which rows
        // were really saved here.
        QFile saved(sync + "/saved");
        saved.open(QIODevice::WriteOnly);
        for (int id = first; id <= last; ++id) {
            booking::SaveRequest request = newSave({1}, 0, 0, slotBegin(id - first), name);
            request.terminId = id;
            request.loadedEditStamp = value.section(' ', 2, 2).toDouble();
            const booking::BookingResult result = booking::SaveTermin(database, request);
            tally.count(result);
            if (result.done())
                saved.write(QByteArray::number(id) + "\n");
        }
    } else if (role == "inserts") {
        tally = insertSameStart(database, name);
    } else if (role == "runs") {
        tally.count(booking::BookRun(database, yearRun(2)));
    } else if (role == "kill") {
        booking::RunRequest request = yearRun(3);
        // After 180 written steps this side marks halfway and sleeps, which gives the first
        // process time to kill it in the middle of the run; the result of BookRun is never looked
        // at.
        request.onStep = [&](int written) {
            if (written == 180) {
                touch(sync + "/halfway");
                QThread::sleep(60);
            }
        };
        booking::BookRun(database, request);
    }
    // A failure here fails this process's own test, which the first process sees through passes().
    EXPECT_EQ(tally.failed, 0) << tally.firstFailure.toStdString();
    std::printf("%s: %d done, %d told why\n", qPrintable(name), tally.done, tally.toldWhy);
}

class SeveralWorkstations : public BookingFixture {
  protected:
    // Starts the second workstation on the fixture's database and waits until it is ready.
    void startSecond(const QString& role, const QString& value = QString()) {
        second_.setVariable(kRoleVariable, role);
        second_.setVariable(kPathVariable, path());
        second_.setVariable(kSyncVariable, sync_.path());
        second_.setVariable(kNameVariable, "second");
        second_.setVariable(kValueVariable, value);
        ASSERT_TRUE(second_.start());
        // The names are swapped against the second process's call, so each side waits for the
        // other.
        meet(sync_.path(), "first", "second");
    }
    void expectSecondSucceeded() { EXPECT_TRUE(second_.passes()); }
    // Temporary directory for the barrier files and for the files saved and halfway.
    QTemporaryDir sync_;
    TestProcess second_{QStringLiteral("SecondWorkstationProcess.DoesItsPart")};
};

// Two persons book all 500 slots on resource 1 at once; in the end every slot must be booked
// exactly once.
TEST_F(SeveralWorkstations, SameSlotIsBookedOnceAndEveryLoserIsToldWhy) {
    addPerson(101);
    addPerson(102);
    startSecond("steps");
    const Tally mine = bookEverySlot(database(), 101);
    expectSecondSucceeded();
    EXPECT_EQ(mine.failed, 0) << mine.firstFailure.toStdString();
    // Every slot on this side ended either saved or told why.
    EXPECT_EQ(mine.done + mine.toldWhy, kRounds);
    EXPECT_EQ(count("Termine"), kRounds);
    // Grouping by start finds any slot that was booked twice.
    EXPECT_TRUE(database()
                    .openRecordset("SELECT Datum_Beginn FROM Termine GROUP BY Datum_Beginn "
                                   "HAVING Count(*) > 1",
                                   db::RecordsetType::ForwardOnly)
                    .eof());
    EXPECT_EQ(count("Termine", "Patient_Id = 101") + count("Termine", "Patient_Id = 102"), kRounds);
}

TEST_F(SeveralWorkstations, SameLoadedAppointmentIsSavedByOneOnly) {
    const int id = addTermin(slotBegin(0), slotBegin(1), 0, "D1;", kPlaceholderType);
    // Both sides load the row with this edit stamp; formatting with 'g' and 17 digits keeps the
    // full double, so the second process compares the same value.
    const vb::OleDate loaded = column(id, "Datum_Bearbeitung").toDouble();
    startSecond("same", QString::number(id) + " " + QString::number(loaded, 'g', 17));
    booking::SaveRequest request = newSave({1}, 0, 0, slotBegin(0), "first");
    request.terminId = id;
    request.loadedEditStamp = loaded;
    vb::resetClock();  // each workstation stamps with its own clock
    request.now = vb::Now();
    const booking::BookingResult mine = booking::SaveTermin(database(), request);
    expectSecondSucceeded();
    ASSERT_NE(mine.outcome, booking::Outcome::Failed) << mine.reason.toStdString();
    const QString stored = column(id, "Info").toString();
    // One save wins: either this side's note is stored, or this side is told the row was modified
    // elsewhere and the second side's note stays.
    if (mine.done()) {
        EXPECT_EQ(stored, "first");
    } else {
        EXPECT_EQ(mine.reason, booking::ModifiedElsewhereText());
        EXPECT_EQ(stored, "second");
    }
    // Saving a loaded row must never add a row.
    EXPECT_EQ(count("Termine"), 1);
}

TEST_F(SeveralWorkstations, DeletingTheShownAppointmentNeverTakesARowSavedSinceLoading) {
    constexpr int kRows = 150;
    QList<int> ids;
    for (int i = 0; i < kRows; ++i)
        ids << addTermin(slotBegin(i), slotBegin(i + 1), 0, "D1;", kPlaceholderType);
    // The stamp of the first row is used for every row, both for the deletes here and for the
    // saves on the second side.
    const vb::OleDate loaded = column(ids.first(), "Datum_Bearbeitung").toDouble();
    startSecond("edits", QString::number(ids.first()) + " " + QString::number(ids.last()) + " " +
                             QString::number(loaded, 'g', 17));
    // This workstation deletes from the other end, so the two meet in the middle.
    QSet<int> deleted;
    // Deleting from the last id down with the row's loaded stamp as condition and
    // ExpectedRows::One removes a row only while no save has changed its stamp.
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        const booking::BookingResult result =
            booking::DeleteTermineWhere(database(), booking::SingleTerminCondition(*id, loaded),
                                        *id, "first", booking::ExpectedRows::One);
        ASSERT_NE(result.outcome, booking::Outcome::Failed) << result.reason.toStdString();
        if (result.done())
            deleted << *id;
        else
            EXPECT_EQ(result.reason, booking::ModifiedElsewhereText());
    }
    expectSecondSucceeded();
    QFile file(sync_.path() + "/saved");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QSet<int> saved;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            saved << line.toInt();
    // No row may be both deleted and saved, every row must be one or the other, and the rows left
    // must be exactly the saved ones, each with the note "second".
    EXPECT_FALSE(deleted.intersects(saved));
    EXPECT_EQ(deleted.size() + saved.size(), kRows);
    EXPECT_EQ(count("Termine"), saved.size());
    EXPECT_EQ(count("Termine", "Info = 'second'"), saved.size());
}

TEST_F(SeveralWorkstations, InsertsWithOneStartInOneSecondEachGetTheirOwnId) {
    // Both processes use the real clock, so inserts with one start fall into the same seconds.
    vb::resetClock();
    startSecond("inserts");
    const Tally mine = insertSameStart(database(), "first");
    expectSecondSucceeded();
    EXPECT_EQ(mine.failed, 0) << mine.firstFailure.toStdString();
    // 200 rows from each side; each side's own id checks ran inside insertSameStart.
    EXPECT_EQ(count("Termine"), 2 * kInserts);
}

TEST_F(SeveralWorkstations, RunsInTheSameSecondGetDistinctStamps) {
    // The second process pins its clock to this moment, so both runs begin in the same second.
    startSecond("runs", vb::currentDateTime().toString(Qt::ISODate));
    const booking::BookingResult mine = booking::BookRun(database(), yearRun(1));
    expectSecondSucceeded();
    ASSERT_TRUE(mine.done()) << mine.reason.toStdString();
    const vb::Variant theirs = database()
                                   .openRecordset(
                                       "SELECT Min(Datum_Bearbeitung) AS s, "
                                       "Max(Datum_Bearbeitung) AS t FROM Termine "
                                       "WHERE Resources = 'D2;'",
                                       db::RecordsetType::ForwardOnly)
                                   .value("s");
    // Multiplying days by 86400 gives seconds, so the two stamps must differ by at least a rounded
    // second.
    EXPECT_NE(qRound64(theirs.toDouble() * 86400), qRound64(mine.stamp * 86400));
    EXPECT_EQ(count("Termine", "Resources = 'D1;'"), 365);
    EXPECT_EQ(count("Termine", "Resources = 'D2;'"), 365);
    // All 365 rows of this side's run carry the one stamp that the run returned.
    EXPECT_EQ(rowsWithStamp(mine.stamp), 365);
}

TEST_F(SeveralWorkstations, KilledInTheMiddleOfARunLeavesNoneOfItsRows) {
    startSecond("kill", vb::currentDateTime().toString(Qt::ISODate));
    // The kill comes only after the second process has written 180 steps and gone to sleep.
    waitFor(sync_.path() + "/halfway");
    ASSERT_TRUE(second_.kill());  // SIGKILL
    // The next connection finds the dead workstation's journal and rolls it back.
    db::Database after;
    after.open(path());
    // None of the killed run's rows may be left, the file must pass its integrity check, and a new
    // run on the same file must succeed.
    EXPECT_EQ(
        after.openRecordset("SELECT Count(*) AS n FROM Termine", db::RecordsetType::ForwardOnly)
            .value("n")
            .toDouble(),
        0);
    EXPECT_EQ(after.integrityCheck(), QStringList{"ok"});
    EXPECT_TRUE(booking::BookRun(after, yearRun(1)).done());
}

}  // namespace

/*
 * Tests finding and deleting double appointments in Termine. Exact copies keep the most recently
 * edited row, person-less rows of a slot give way, and resource lists that differ only in case
 * count as one slot. Deletes check the rows again, so a kept row that vanished or a copy moved by
 * another workstation between FindDoubles and DeleteDoubles is left alone. A second process, run
 * as a named test of this binary, does that move through DropTermine. The command's prompts and
 * the purge of marked rows when the database cannot be opened are covered too.
 */
#include "booking/double_termine.h"
#include "booking/double_termine_command.h"
#include "booking/grid_writes.h"
#include "booking/save_termin.h"
#include "booking_fixture.h"
#include "core/db_connection.h"
#include "core/marked_termine.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "support/prompt_script.h"
#include "support/test_process.h"

namespace {

constexpr const char* kPathVariable = "VESK_DOUBLES_DATABASE";
// The database path and the id to move are passed to the second process through these variables.
constexpr const char* kIdVariable = "VESK_DOUBLES_MOVED";

// The other workstation: drags appointment VESK_DOUBLES_MOVED from 10:00 to 15:00 in its
// grid, which shows it as stored.
TEST(SecondDoublesWorkstationProcess, MovesACopy) {
    const QString path = qEnvironmentVariable(kPathVariable);
    // With no database path set, this run is the normal test run, so the helper does nothing.
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of the test below";
    db::Database database;
    database.open(path);
    const qint32 id = qEnvironmentVariable(kIdVariable).toInt();
    booking::DropRequest request;
    request.ids = {id};
    // Pairs the id with its stored edit date, as the other workstation's grid would show it.
    request.shown = {{id, booking::GetTerminEditDate(database, id)}};
    // An offset of five hours as a fraction of a day moves 10:00 to 15:00.
    request.offset = 5.0 / 24;
    request.oldResource = request.newResource = 1;
    // Collisions are allowed because the moved row overlaps others of its resource.
    request.allowCollisions = true;
    request.now = vb::Now();
    const booking::BookingResult result = booking::DropTermine(database, request);
    ASSERT_TRUE(result.done()) << result.reason.toStdString();
}

class DoubleTermineTest : public BookingFixture {
  protected:
    int add(int person, const QString& resources, int type, const QString& stamp,
            const QString& begin = QStringLiteral("10:00")) {
        // Books a one-hour appointment; the Datum_Bearbeitung stamp decides which copy is the most
        // recently edited.
        return addTermin(at(begin), at(begin) + 1.0 / 24, person, resources, type,
                         {{"Datum_Bearbeitung", at(stamp)}});
    }
    bool exists(int id) {
        return count(QStringLiteral("Termine"),
                     QStringLiteral("Kennummer = ") + QString::number(id)) == 1;
    }
    int cleanUp() {
        // Expects no error and returns how many rows were deleted.
        const booking::DoubleCleanupResult result = booking::DeleteDoubleTermineRows(database());
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        return result.deleted;
    }
};

TEST_F(DoubleTermineTest, ExactCopiesKeepTheMostRecentlyEditedRow) {
    const int a = add(17, QStringLiteral("D1;"), 1, QStringLiteral("10:00"));
    // b carries the latest edit stamp, so it stays while a and c go.
    const int b = add(17, QStringLiteral("D1;"), 1, QStringLiteral("12:00"));
    const int c = add(17, QStringLiteral("D1;"), 1, QStringLiteral("11:00"));
    // Other resources make this row a slot of its own, not a copy.
    const int other = add(17, QStringLiteral("D2;"), 1, QStringLiteral("11:00"));
    EXPECT_EQ(cleanUp(), 2);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(exists(b));
    EXPECT_FALSE(exists(c));
    EXPECT_TRUE(exists(other));
}

TEST_F(DoubleTermineTest, PersonlessCopiesOfASlotGoRowsWithPersonsStay) {
    // Slot 10:00: a person and a person-less row of another type.
    const int withPerson = add(17, QStringLiteral("D1;"), 1, QStringLiteral("09:00"));
    // Though more recently edited, the person-less row gives way to the row with a person in its
    // slot.
    const int empty = add(0, QStringLiteral("D1;"), 3, QStringLiteral("11:00"));
    // Slot 12:00: two persons.
    const int p17 =
        add(17, QStringLiteral("D2;"), 1, QStringLiteral("09:00"), QStringLiteral("12:00"));
    // Two different persons in one slot are not copies, so both stay.
    const int p18 =
        add(18, QStringLiteral("D2;"), 1, QStringLiteral("09:00"), QStringLiteral("12:00"));
    // Slot 14:00: two person-less rows of types 1 and 3.
    const int older =
        add(0, QStringLiteral("D3;"), 1, QStringLiteral("09:00"), QStringLiteral("14:00"));
    // Of two person-less rows, the more recently edited one stays, whatever its type.
    const int newer =
        add(0, QStringLiteral("D3;"), 3, QStringLiteral("10:00"), QStringLiteral("14:00"));
    EXPECT_EQ(cleanUp(), 2);
    EXPECT_TRUE(exists(withPerson));
    EXPECT_FALSE(exists(empty));
    EXPECT_TRUE(exists(p17));
    EXPECT_TRUE(exists(p18));
    EXPECT_FALSE(exists(older));
    EXPECT_TRUE(exists(newer));
}

TEST_F(DoubleTermineTest, BothPassesTogetherLeaveOneRowOfTheSlot) {
    add(0, QStringLiteral("D1;"), 1, QStringLiteral("09:00"));
    add(0, QStringLiteral("D1;"), 1, QStringLiteral("10:00"));
    // The exact pass removes one type-1 row; the person-less pass then removes the type-3 row.
    const int third = add(0, QStringLiteral("D1;"), 3, QStringLiteral("08:00"));
    EXPECT_EQ(cleanUp(), 2);
    EXPECT_EQ(count(QStringLiteral("Termine")), 1);
    EXPECT_FALSE(exists(third));
    // A second run finds nothing to delete.
    EXPECT_EQ(cleanUp(), 0);
}

// Resource lists are compared as the file compares texts, without regard to case; rows of
// one time with other resources are slots of their own, however the rows are spread.
TEST_F(DoubleTermineTest, ResourcesThatDifferOnlyInCaseAreOneSlot) {
    const int upper = add(17, QStringLiteral("D1;Ü2;"), 1, QStringLiteral("12:00"));
    const int other = add(17, QStringLiteral("D2;"), 1, QStringLiteral("12:00"));
    const int lower = add(17, QStringLiteral("d1;ü2;"), 1, QStringLiteral("10:00"));
    const int otherCopy = add(17, QStringLiteral("d2;"), 1, QStringLiteral("09:00"));
    const int elsewhen =
        add(17, QStringLiteral("D1;Ü2;"), 1, QStringLiteral("09:00"), QStringLiteral("10:30"));
    EXPECT_EQ(cleanUp(), 2);
    EXPECT_TRUE(exists(upper));
    EXPECT_FALSE(exists(lower));
    EXPECT_TRUE(exists(other));
    EXPECT_FALSE(exists(otherCopy));
    EXPECT_TRUE(exists(elsewhen));
}

TEST_F(DoubleTermineTest, NullsNeverMatchAndAVanishedKeptRowSavesItsCopy) {
    addTermin(at("10:00"), at("11:00"), 17, QStringLiteral("n"), 1);
    addTermin(at("10:00"), at("11:00"), 17, QStringLiteral("n"), 1);
    // Sets Resources to Null on the two "n" rows, which then never match each other.
    database().execute(QStringLiteral("UPDATE Termine SET Resources = Null;"));
    const int kept = add(17, QStringLiteral("D1;"), 1, QStringLiteral("12:00"));
    const int copy = add(17, QStringLiteral("D1;"), 1, QStringLiteral("10:00"));
    const QList<booking::DoubleTermin> doubles = booking::FindDoubles(database());
    ASSERT_EQ(doubles.size(), 1);
    EXPECT_EQ(doubles[0].deleteId, copy);
    EXPECT_TRUE(doubles[0].exact);
    // Another workstation deletes the row that was to stay before the batch runs.
    database().execute(QStringLiteral("DELETE FROM Termine WHERE Kennummer = ") +
                       QString::number(kept));
    // The kept row is gone, so its copy is not deleted and nothing is counted.
    EXPECT_EQ(booking::DeleteDoubles(database(), doubles), 0);
    EXPECT_TRUE(exists(copy));
}

// The search found two copies of each kind; another workstation then moves one of each
// to 15:00: they are no longer copies and stay.
TEST_F(DoubleTermineTest, ACopyMovedElsewhereAfterTheSearchStays) {
    add(17, QStringLiteral("D1;"), 1, QStringLiteral("12:00"));
    const int exact = add(17, QStringLiteral("D1;"), 1, QStringLiteral("10:00"));
    add(0, QStringLiteral("D2;"), 1, QStringLiteral("12:00"), QStringLiteral("11:00"));
    const int personless =
        add(0, QStringLiteral("D2;"), 3, QStringLiteral("10:00"), QStringLiteral("11:00"));
    const QList<booking::DoubleTermin> doubles = booking::FindDoubles(database());
    ASSERT_EQ(doubles.size(), 2);
    ASSERT_EQ(doubles[0].deleteId, exact);
    ASSERT_TRUE(doubles[0].exact);
    ASSERT_EQ(doubles[1].deleteId, personless);
    ASSERT_FALSE(doubles[1].exact);
    // Each copy is moved by its own second process, given up to 60000 ms to pass.
    for (const int moved : {exact, personless}) {
        TestProcess second(QStringLiteral("SecondDoublesWorkstationProcess.MovesACopy"));
        second.setVariable(kPathVariable, path());
        second.setVariable(kIdVariable, QString::number(moved));
        ASSERT_TRUE(second.start());
        ASSERT_TRUE(second.passes(60000));
    }
    // Neither moved row is a copy any more, so the batch deletes nothing and all four rows remain.
    EXPECT_EQ(booking::DeleteDoubles(database(), doubles), 0);
    EXPECT_TRUE(exists(exact));
    EXPECT_TRUE(exists(personless));
    EXPECT_EQ(count(QStringLiteral("Termine")), 4);
}

TEST_F(DoubleTermineTest, TheCommandAsksFirstAndReportsTheCount) {
    add(17, QStringLiteral("D1;"), 1, QStringLiteral("10:00"));
    add(17, QStringLiteral("D1;"), 1, QStringLiteral("11:00"));
    {
        PromptScript prompts;
        // Cancelling the first question deletes nothing.
        prompts.expectMessage("identical in date, time, type and resources", ui::vbCancel);
        EXPECT_EQ(booking::DeleteDoubleTermine(), 0);
        EXPECT_EQ(count(QStringLiteral("Termine")), 2);
    }
    {
        PromptScript prompts;
        prompts.expectMessage("Do you want to delete double appointments?", ui::vbOK);
        prompts.expectMessage("1 double appointments were deleted.", ui::vbOK);
        EXPECT_EQ(booking::DeleteDoubleTermine(), 1);
    }
    PromptScript prompts;
    prompts.expectMessage("Do you want to delete double appointments?", ui::vbOK);
    prompts.expectMessage("No double appointments were found.", ui::vbOK);
    EXPECT_EQ(booking::DeleteDoubleTermine(), 0);
    // The second message shown, the "none found" report, uses the information icon.
    EXPECT_EQ(prompts.shown().at(1).icon, ui::vbInformation);
}

// The rows marked for purging go. On a workstation that keeps the database closed, an open that
// fails is told by its box, and the purge that could not run is raised: nothing takes the rows
// for gone.
TEST_F(DoubleTermineTest, MarkedRowsArePurged) {
    // Only this row carries the Anwesend value that marks it for purging.
    addTermin(at("10:00"), at("11:00"), 17, QStringLiteral("D1;"), 1, {{"Anwesend", 254}});
    const int stays = addTermin(at("12:00"), at("13:00"), 17, QStringLiteral("D1;"), 1);
    core::gDBPath = path();
    core::gDB_keep_closed = true;
    // With the database kept closed and the temporary connection closed, the purge has to open the
    // database again.
    core::gDB_Close_Temp();
    const QString away = path() + QStringLiteral(".away");
    // Moving the file away makes that open fail.
    ASSERT_TRUE(QFile::rename(path(), away));
    {
        PromptScript prompts;
        // The open failure is told by this message, which names the database path.
        prompts.expectMessage(core::LoadText(523, {QStringLiteral("%s"), path()}));
        int raised = 0;
        try {
            core::DeleteMarkedTermine();
        } catch (const db::DbError& error) {
            raised = error.number();
        }
        // The purge raises kErrObjectClosed rather than acting as if the rows were gone.
        EXPECT_EQ(raised, db::kErrObjectClosed);
    }
    ASSERT_TRUE(QFile::rename(away, path()));
    // With the file back, the purge runs and only the unmarked row remains.
    core::DeleteMarkedTermine();
    EXPECT_EQ(count(QStringLiteral("Termine")), 1);
    EXPECT_TRUE(exists(stays));
}

}  // namespace

/*
 * Drives the booking writes that start from the calendar grid and checks the stored columns
 * afterwards. These are presence marks, single, range and whole-day deletions, giving a
 * placeholder a person, inserting a person's appointment, moving and copying rows by drag,
 * replacing one resource entry, and the appointment text. GridWrites adds a change-log count and a
 * reader for numeric columns. Drops builds each DropRequest with a snapshot of every row's id and
 * change stamp taken as the request is built, and the tests show that a row changed after that
 * snapshot refuses the drop. Each test adds its own rows with addTermin and reads them back by id.
 */
#include <gtest/gtest.h>

#include "booking/grid_writes.h"
#include "booking/save_termin.h"
#include "booking/termin_text.h"
#include "booking_fixture.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "refdata/reference_model.h"

// The writes that start from the calendar grid, against the fixture's database.
namespace {

// One quarter hour as a fraction of a day, since OLE dates count days: kSlot * 4 is an hour and
// kSlot / 3 is five minutes.
constexpr vb::OleDate kSlot = 15.0 / 1440;

class GridWrites : public BookingFixture {
  protected:
    // Counts change-log rows; the tests that check it first switch core::gChangeLogEnabled on.
    int logRows() { return count("tbl_termin_changelog"); }
    // Numeric columns come back as doubles and are truncated to 32 bits. A null reads as 0, so 0
    // here can't tell null from a stored zero.
    qint32 longColumn(int id, const QString& name) {
        const vb::Variant v = column(id, name);
        return v.isNull() ? 0 : qint32(v.toDouble());
    }
};

TEST_F(GridWrites, PresenceKeepsTheFirstArrivalAndNeverClearsIt) {
    const int id = addTermin(at("09:00"), at("09:30"), 12, "D1;");
    // This row starts with Arrival_Id -2, which a later mark overwrites with the arrival it is
    // given.
    const int copy = addTermin(at("10:00"), at("10:30"), 12, "D1;", 1, {{"Arrival_Id", -2}});
    // The first mark sets the arrival. Clearing the mark with 0 leaves that arrival, and marking
    // again doesn't overwrite it.
    EXPECT_EQ(booking::SetPresenceMark(database(), id, 1, 34215).arrival, 34215);
    EXPECT_EQ(booking::SetPresenceMark(database(), id, 0, 40000).arrival, 34215);
    EXPECT_EQ(longColumn(id, "Anwesend"), 0);
    const booking::PresenceResult again = booking::SetPresenceMark(database(), id, 1, 40000);
    EXPECT_TRUE(again.done());
    EXPECT_EQ(again.arrival, 34215);
    EXPECT_EQ(longColumn(id, "Arrival_Id"), 34215);
    EXPECT_EQ(longColumn(id, "Anwesend"), 1);
    // A dragged copy gets a real arrival; a mark without a menu entry is stored as it is.
    EXPECT_EQ(booking::SetPresenceMark(database(), copy, 1, 36000).arrival, 36000);
    EXPECT_TRUE(booking::SetPresenceMark(database(), copy, 7, 0).done());
    EXPECT_EQ(longColumn(copy, "Anwesend"), 7);
    // No row has id 999, so the mark is refused rather than failed.
    EXPECT_EQ(booking::SetPresenceMark(database(), 999, 1, 1).outcome, booking::Outcome::Refused);
}

TEST_F(GridWrites, SingleDeletionFreesPatternSlotsOnlyWhileThePreferenceSaysSo) {
    core::gChangeLogEnabled = true;
    // Basic -1 with a person makes this a pattern slot. Freeing it keeps the row and writes
    // Patient_Id -1 and an empty Info instead of deleting it.
    const int pattern =
        addTermin(at("09:00"), at("09:30"), 12, "D1;", 1, {{"Basic", -1}, {"Info", "note"}});
    const int plain = addTermin(at("10:00"), at("10:30"), 12, "D1;");
    booking::BookingResult freed = booking::DeleteTermin(database(), pattern, true, "WS1");
    EXPECT_EQ(freed.rowsWritten, 1);
    EXPECT_EQ(longColumn(pattern, "Patient_Id"), -1);
    EXPECT_EQ(column(pattern, "Info").toString(), "");
    // Freed slot (-1) deleted once more goes for good.
    EXPECT_EQ(booking::DeleteTermin(database(), pattern, true, "WS1").rowsDeleted, 1);
    EXPECT_EQ(booking::DeleteTermin(database(), plain, true, "WS1").rowsDeleted, 1);
    EXPECT_EQ(count("Termine"), 0);
    // One log row for each call that succeeded: the freeing, the final deletion of the freed slot
    // and the deletion of the plain row.
    EXPECT_EQ(logRows(), 3);
    // The row is gone, so a second deletion is refused.
    EXPECT_EQ(booking::DeleteTermin(database(), plain, true, "WS1").outcome,
              booking::Outcome::Refused);
    addPerson(13);
    const int off = addTermin(at("11:00"), at("11:30"), 12, "D1;", 1, {{"Basic", -1}});
    // With the preference false, the same kind of pattern row is deleted outright.
    EXPECT_EQ(booking::DeleteTermin(database(), off, false, "WS1").rowsDeleted, 1);
}

TEST_F(GridWrites, RangeDeletionFreesPatternsWithAPersonAndTakesOneDigitIds) {
    const int first = addTermin(at("09:00"), at("09:30"), 0, "D1;");  // id 1
    // The id list must hold an id below 10 for the one-digit case to be tested at all.
    ASSERT_LT(first, 10);
    const int pattern =
        addTermin(at("10:00"), at("10:30"), 12, "D1;", 1, {{"Basic", -1}, {"Info", "x"}});
    const int free = addTermin(at("11:00"), at("11:30"), 0, "D1;", 1, {{"Basic", -1}});
    const int other = addTermin(at("12:00"), at("12:30"), 12, "D1;");
    booking::BookingResult r = booking::DeleteTerminRange(database(), {first}, "WS1");
    EXPECT_EQ(r.rowsDeleted, 1);
    // The pattern row with a person is freed, with Info set to null unlike the empty text of a
    // single deletion; the pattern row without a person is deleted.
    r = booking::DeleteTerminRange(database(), {pattern, free}, "WS1");
    ASSERT_TRUE(r.done());
    // first and free are gone; pattern and other remain.
    EXPECT_EQ(count("Termine"), 2);
    EXPECT_EQ(longColumn(pattern, "Patient_Id"), -1);
    EXPECT_TRUE(column(pattern, "Info").isNull());
    EXPECT_EQ(longColumn(other, "Patient_Id"), 12);
}

TEST_F(GridWrites, RangeDeletionUnderALockChangesNothing) {
    const int a = addTermin(at("09:00"), at("09:30"), 0, "D1;");
    const int b = addTermin(at("10:00"), at("10:30"), 12, "D1;", 1, {{"Basic", -1}});
    {
        // Holds a write lock on the file for this block, so a second connection's range deletion
        // fails while it lasts.
        WriteLockHolder lock(path());
        db::Database waiting;
        waiting.open(path());
        EXPECT_EQ(booking::DeleteTerminRange(waiting, {a, b}, "WS1").outcome,
                  booking::Outcome::Failed);
    }
    // Once the lock is gone, neither row was deleted nor freed, so the failed call left no partial
    // change.
    EXPECT_EQ(count("Termine"), 2);
    EXPECT_EQ(longColumn(b, "Patient_Id"), 12);
}

TEST_F(GridWrites, PersonDayDeletesTheDayAndFreesPatterns) {
    addTermin(at("09:00"), at("09:30"), 12, "D1;");
    const int pattern = addTermin(at("10:00"), at("10:30"), 12, "D2;", 1, {{"Basic", -1}});
    addTermin(at("09:00", 1), at("09:30", 1), 12, "D1;");
    addTermin(at("11:00"), at("11:30"), 13, "D1;");
    // Of person 12's rows on day 0, the plain one is deleted and the pattern one freed. The next
    // day's row and person 13's row stay, leaving three of the four.
    const booking::BookingResult r = booking::DeletePersonDay(database(), 12, at("00:00"), "WS1");
    EXPECT_EQ(r.rowsDeleted + r.rowsWritten, 2);
    EXPECT_EQ(count("Termine"), 3);
    EXPECT_EQ(longColumn(pattern, "Patient_Id"), -1);
}

TEST_F(GridWrites, AssignPersonOnlyOverThePersonShownAndMovesTheStamp) {
    addPerson(12);
    addPerson(13);
    const int id = addTermin(at("09:00"), at("09:30"), 0, "D1;");
    const vb::OleDate before = column(id, "Datum_Bearbeitung").toDouble();
    // The third argument is the person the grid showed; it must match the stored Patient_Id for
    // the change to go through, and a success moves the change stamp.
    EXPECT_TRUE(booking::AssignPerson(database(), id, 0, 12, false, now()).done());
    EXPECT_EQ(longColumn(id, "Patient_Id"), 12);
    EXPECT_NE(column(id, "Datum_Bearbeitung").toDouble(), before);
    // The window still shows it free: another workstation's person stays.
    EXPECT_EQ(booking::AssignPerson(database(), id, 0, 13, false, now()).outcome,
              booking::Outcome::Refused);
    EXPECT_TRUE(booking::AssignPerson(database(), id, 12, 13, false, now()).done());
    EXPECT_EQ(longColumn(id, "Patient_Id"), 13);
}

TEST_F(GridWrites, PersonInsertRechecksTheSlot) {
    addPerson(12);
    addPerson(13);
    const booking::BookingResult r =
        booking::InsertPersonTermin(database(), at("09:00"), at("09:45"), 12, 2, false, now());
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    EXPECT_EQ(column(r.terminId, "Resources").toString(), "D2;");
    EXPECT_EQ(longColumn(r.terminId, "Patient_Id"), 12);
    // 09:30 to 10:00 overlaps the 09:00 to 09:45 row on resource 2, so it collides; on resource 1
    // it is free.
    EXPECT_EQ(booking::InsertPersonTermin(database(), at("09:30"), at("10:00"), 13, 2, false, now())
                  .outcome,
              booking::Outcome::Collision);
    EXPECT_TRUE(
        booking::InsertPersonTermin(database(), at("09:30"), at("10:00"), 13, 1, false, now())
            .done());
    EXPECT_EQ(count("Termine"), 2);
}

// A placeholder that a save, drop or copy overbooked: giving it a person re-checks the
// slot's other rows, and the person must still exist.
TEST_F(GridWrites, AssignPersonRechecksTheWholeSlotAndThePerson) {
    addPerson(12);
    addPerson(13);
    // A placeholder on two resources, with a person-less placeholder beside it on D1 that doesn't
    // block the assignment.
    const int placeholder = addTermin(at("09:00"), at("09:30"), 0, "D1;D2;");
    const int free = addTermin(at("09:00"), at("09:15"), 0, "D1;");
    // The collision reason is text 501 with %s filled by the term for persons.
    const QString overbook = core::LoadText(501, {"%s", refdata::gTermPersons});
    EXPECT_TRUE(booking::AssignPerson(database(), placeholder, 0, 12, false, now()).done())
        << "a placeholder beside it blocks nothing";
    // Clears the person again directly, so each case below starts from a placeholder without one.
    database().execute("UPDATE Termine SET Patient_Id = 0 WHERE Kennummer = " +
                       QString::number(placeholder));
    struct Case {
        const char* what;
        int person, status;
        QString resources;
    };
    for (const Case& c : {Case{"another person's appointment", 13, kPlaceholderType, "D2;"},
                          Case{"a type that may not be overbooked", 0, kBlockingType, "D1;"}}) {
        SCOPED_TRACE(c.what);
        // Each blocker overlaps 09:15 to 09:30 of the placeholder on one of its resources and is
        // deleted after its case, so the next case starts alike.
        const int blocker = addTermin(at("09:15"), at("09:45"), c.person, c.resources, c.status);
        const booking::BookingResult r =
            booking::AssignPerson(database(), placeholder, 0, 12, false, now());
        EXPECT_EQ(r.outcome, booking::Outcome::Collision);
        EXPECT_EQ(r.reason, overbook);
        EXPECT_EQ(longColumn(placeholder, "Patient_Id"), 0);
        database().execute("DELETE FROM Termine WHERE Kennummer = " + QString::number(blocker));
    }
    // The person's own other appointment counts while the prohibition is on.
    addTermin(at("09:00"), at("10:00"), 12, "D3;");
    // The fifth argument switches the prohibition on. Person 12's D3 row from 09:00 to 10:00 then
    // collides both with the assignment and with a new insert on resource 1.
    EXPECT_EQ(booking::AssignPerson(database(), placeholder, 0, 12, true, now()).outcome,
              booking::Outcome::Collision);
    EXPECT_EQ(booking::InsertPersonTermin(database(), at("09:30"), at("10:00"), 12, 1, true, now())
                  .outcome,
              booking::Outcome::Collision);
    // A person deleted at another workstation is given to nothing.
    database().execute("DELETE FROM Patienten WHERE Kennummer = 13");
    // Person 13 no longer exists, so the assignment is refused with text 1167 and the insert as
    // well; neither placeholder gets a person.
    const booking::BookingResult gone =
        booking::AssignPerson(database(), placeholder, 0, 13, false, now());
    EXPECT_EQ(gone.outcome, booking::Outcome::Refused);
    EXPECT_EQ(gone.reason, core::LoadText(1167));
    EXPECT_EQ(booking::InsertPersonTermin(database(), at("12:00"), at("12:30"), 13, 1, false, now())
                  .outcome,
              booking::Outcome::Refused);
    EXPECT_EQ(longColumn(placeholder, "Patient_Id"), 0);
    EXPECT_EQ(longColumn(free, "Patient_Id"), 0);
}

class Drops : public GridWrites {
  protected:
    // from and to are the old and new resource numbers, and now is the stamp the drop writes.
    // shown is taken at this call, so rows changed after it count as changed since the fill.
    booking::DropRequest drop(QList<qint32> ids, vb::OleDate offset, int from = 1, int to = 1) {
        booking::DropRequest r;
        r.ids = ids;
        r.offset = offset;
        r.oldResource = from;
        r.newResource = to;
        r.now = now();
        r.who = "WS1";
        r.shown = shownRows();
        return r;
    }
    // Every stored appointment as a fill would show it now.
    QList<booking::SeenRow> shownRows() {
        QList<booking::SeenRow> rows;
        db::Recordset rs = database().openRecordset(
            "SELECT Kennummer, Datum_Bearbeitung FROM Termine", db::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext()) {
            // A null change stamp is recorded as 0.
            const vb::Variant stamp = rs.value("Datum_Bearbeitung");
            rows.append(
                {qint32(rs.value("Kennummer").toDouble()), stamp.isNull() ? 0 : stamp.toDouble()});
        }
        return rows;
    }
    vb::OleDate begin(int id) { return column(id, "Datum_Beginn").toDouble(); }
};

TEST_F(Drops, MoveShiftsTheWholeIntervalAndSkipsItself) {
    const int id = addTermin(at("09:00"), at("10:00"), 12, "D1;U7;");
    // kSlot moves by 15 minutes, and resource 1 to 2 replaces the D1 entry only, keeping U7.
    booking::DropRequest r = drop({id}, kSlot, 1, 2);
    // With the prohibition on, the moved row overlaps its own old place for 45 minutes, yet that
    // is no collision with itself.
    r.patSimultaneousProhibit = true;
    const booking::BookingResult done = booking::DropTermine(database(), r);
    ASSERT_TRUE(done.done()) << done.reason.toStdString();
    EXPECT_NEAR(begin(id), at("09:15"), 1e-6);
    EXPECT_NEAR(column(id, "Datum_Ende").toDouble(), at("10:15"), 1e-6);
    EXPECT_EQ(column(id, "Resources").toString(), "D2;U7;");
    // Only the moved row carries the drop's stamp.
    EXPECT_EQ(rowsWithStamp(done.stamp), 1);
}

TEST_F(Drops, CopyTakesItsOwnIdAndKeepsTheSource) {
    const int id = addTermin(at("09:00"), at("09:30"), 12, "D1;", 3,
                             {{"Anwesend", 2}, {"Basic", -1}, {"Bearbeiter_Id", 5}});
    // kSlot * 4 is one hour, so the copy starts at 10:00 on resource 3.
    booking::DropRequest r = drop({id}, kSlot * 4, 1, 3);
    r.copy = true;
    const booking::BookingResult done = booking::DropTermine(database(), r);
    ASSERT_TRUE(done.done()) << done.reason.toStdString();
    ASSERT_NE(done.terminId, id);
    EXPECT_NEAR(begin(done.terminId), at("10:00"), 1e-6);
    EXPECT_EQ(column(done.terminId, "Resources").toString(), "D3;");
    // The copy gets Arrival_Id 0 and Bearbeiter_Id 0, while Anwesend and Basic are taken over from
    // the source.
    EXPECT_EQ(longColumn(done.terminId, "Arrival_Id"), 0);
    EXPECT_EQ(longColumn(done.terminId, "Anwesend"), 2);
    EXPECT_EQ(longColumn(done.terminId, "Basic"), -1);
    EXPECT_EQ(longColumn(done.terminId, "Bearbeiter_Id"), 0);
    EXPECT_NEAR(begin(id), at("09:00"), 1e-6);
    // No row of the table holds Arrival_Id -2 after the copy.
    EXPECT_EQ(count("Termine", "Arrival_Id = -2"), 0);
}

TEST_F(Drops, CoveringIsRefusedAsAWholeUnlessAcceptedOrAllowed) {
    const int a = addTermin(at("09:00"), at("09:15"), 12, "D1;");
    const int b = addTermin(at("09:15"), at("09:30"), 0, "D1;");
    const int person = addTermin(at("11:00"), at("11:15"), 13, "D1;");
    const int placeholder = addTermin(at("10:30"), at("10:45"), 0, "D1;");
    // A block whose second appointment would land on a person: neither moves.
    booking::BookingResult r = booking::DropTermine(database(), drop({a, b}, kSlot * 7));
    EXPECT_EQ(r.outcome, booking::Outcome::Collision);
    EXPECT_NEAR(begin(a), at("09:00"), 1e-6);
    EXPECT_NEAR(begin(b), at("09:15"), 1e-6);
    // Onto an appointment without a person: only when the user agreed to cover it.
    booking::DropRequest cover = drop({a, b}, kSlot * 6);
    EXPECT_EQ(booking::DropTermine(database(), cover).outcome, booking::Outcome::Collision);
    cover.acceptedCover = {placeholder};
    EXPECT_TRUE(booking::DropTermine(database(), cover).done());
    EXPECT_NEAR(begin(b), at("10:45"), 1e-6);
    // Moving onto its own old place is no cover; copying onto itself is.
    EXPECT_TRUE(booking::DropTermine(database(), drop({person}, kSlot / 3)).done());
    booking::DropRequest self = drop({person}, kSlot / 3);
    self.copy = true;
    EXPECT_EQ(booking::DropTermine(database(), self).outcome, booking::Outcome::Collision);
    self.allowCollisions = true;
    EXPECT_TRUE(booking::DropTermine(database(), self).done());
}

TEST_F(Drops, ThePersonIsCheckedOverTheWholeMovedInterval) {
    const int id = addTermin(at("09:00"), at("10:00"), 12, "D1;");
    addTermin(at("10:30"), at("10:45"), 12, "D2;");
    booking::DropRequest r = drop({id}, kSlot * 2);  // 09:30 to 10:30: touches, no overlap
    r.patSimultaneousProhibit = true;
    EXPECT_TRUE(booking::DropTermine(database(), r).done());
    r.shown = shownRows();  // the view filled again
    // The second drop, 10:00 to 11:00, overlaps person 12's D2 row at 10:30 and collides only
    // while the prohibition is on.
    EXPECT_EQ(booking::DropTermine(database(), r).outcome, booking::Outcome::Collision);
    r.patSimultaneousProhibit = false;
    EXPECT_TRUE(booking::DropTermine(database(), r).done());
}

// The offset was measured on the rows as the view showed them: a row deleted or moved
// since refuses the whole drop.
TEST_F(Drops, ARowChangedSinceTheFillRefusesTheDrop) {
    const int id = addTermin(at("09:00"), at("09:15"), 0, "D1;");
    const int other = addTermin(at("12:00"), at("12:15"), 0, "D1;");
    // Id 999 isn't stored, so the whole drop is refused with the deleted-elsewhere text.
    booking::BookingResult r = booking::DropTermine(database(), drop({id, 999}, kSlot));
    EXPECT_EQ(r.outcome, booking::Outcome::Refused);
    EXPECT_EQ(r.reason, booking::DeletedElsewhereText());
    // stale keeps the stamps as they were before other is moved below.
    const booking::DropRequest stale = drop({id, other}, kSlot);
    booking::DropRequest elsewhere = drop({other}, kSlot * 8);
    // A minute after now, so other's new stamp differs from the one stale holds.
    elsewhere.now = now() + 1.0 / 1440;
    ASSERT_TRUE(booking::DropTermine(database(), elsewhere).done());
    r = booking::DropTermine(database(), stale);
    EXPECT_EQ(r.outcome, booking::Outcome::Refused);
    EXPECT_NEAR(begin(id), at("09:00"), 1e-6);
    // The drop in between moved other by two hours; the stale drop moved neither row.
    EXPECT_NEAR(begin(other), at("14:00"), 1e-6);
    // A covered row changed since the user agreed to cover it is not covered on that word.
    const int placeholder = addTermin(at("10:00"), at("10:15"), 0, "D1;");
    booking::DropRequest cover = drop({id}, kSlot * 4);
    cover.acceptedCover = {placeholder};
    // Another workstation changes its note.
    database().execute(
        "UPDATE Termine SET Info = 'changed', Datum_Bearbeitung = ? WHERE "
        "Kennummer = ?",
        {vb::Variant::fromDate(now() + 2.0 / 1440), placeholder});
    // The placeholder's stamp now differs from the one cover holds in shown, so the agreement no
    // longer applies and the drop collides.
    EXPECT_EQ(booking::DropTermine(database(), cover).outcome, booking::Outcome::Collision);
}

// A drop that would leave a row as it is (no offset, and no "D" entry of the old resource
// to replace, as the rough overview's drop on another day of the row, or onto another
// resource's row of an appointment that names the room by its kind) neither writes, stamps
// nor logs that row, moved or copied; the rows of the same drop that change are written.
TEST_F(Drops, ARowTheDropLeavesAsItIsIsNotWritten) {
    core::gChangeLogEnabled = true;
    const int byPractitioner = addTermin(at("09:00"), at("10:00"), 12, "D1;");
    const int byRoom = addTermin(at("11:00"), at("11:30"), 0, "R1;");
    // Both rows start with this same stamp, which rowsWithStamp counts below.
    const vb::OleDate stamp = column(byRoom, "Datum_Bearbeitung").toDouble();
    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        // Offset 0 and resource 1 to 1 change neither row, so nothing is written or logged, and a
        // copy adds no row.
        booking::DropRequest same = drop({byPractitioner, byRoom}, 0);
        same.copy = copy;
        const booking::BookingResult r = booking::DropTermine(database(), same);
        ASSERT_TRUE(r.done()) << r.reason.toStdString();
        EXPECT_EQ(r.rowsWritten, 0);
        EXPECT_EQ(count("Termine"), 2);
        EXPECT_EQ(rowsWithStamp(stamp), 2);
        EXPECT_EQ(logRows(), 0);
    }
    const booking::BookingResult r =
        booking::DropTermine(database(), drop({byPractitioner, byRoom}, 0, 1, 2));
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    EXPECT_EQ(r.rowsWritten, 1);
    EXPECT_EQ(column(byPractitioner, "Resources").toString(), "D2;");
    EXPECT_EQ(rowsWithStamp(r.stamp), 1);
    EXPECT_EQ(column(byRoom, "Resources").toString(), "R1;");
    EXPECT_EQ(rowsWithStamp(stamp), 1);
    EXPECT_EQ(logRows(), 1);
}

// Rows whose lists hold an id beyond 16 bits count up to that item, as the collision
// display reads them: a grid write over them neither raises nor blocks on what comes after.
TEST_F(Drops, ListWithAnIdBeyond16BitsCountsUpToThatItem) {
    addPerson(12);
    // Both rows' lists hold an odd item; the second row names D2 before it and D1 after it.
    const int odd = addTermin(at("09:00"), at("09:30"), 12, "D1;G9D9;");
    addTermin(at("10:00"), at("10:30"), 13, "D2;R9e9;D1;");
    // A 15-minute move from resource 1 to 1 keeps the list unchanged.
    booking::BookingResult r = booking::DropTermine(database(), drop({odd}, kSlot));
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    EXPECT_EQ(column(odd, "Resources").toString(), "D1;G9D9;");
    // Onto the other row's slot: resource 2, named before its odd item, is taken; resource
    // 1, named after it, is free.
    const vb::OleDate toTen = at("10:00") - begin(odd);
    // At 10:00 resource 2 is taken, since D2 comes before the odd item of the other row.
    EXPECT_EQ(booking::DropTermine(database(), drop({odd}, toTen, 1, 2)).outcome,
              booking::Outcome::Collision);
    // Resource 1 is named after the odd item, so it doesn't count and the drop goes through.
    r = booking::DropTermine(database(), drop({odd}, toTen));
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    // Half a second of tolerance, since the offset was measured from the stored begin.
    EXPECT_NEAR(begin(odd), at("10:00"), 0.5 / 86400);
    // The insert finds resource 2 at 10:00 taken in the same way.
    EXPECT_EQ(booking::InsertPersonTermin(database(), at("10:00"), at("10:30"), 12, 2, false, now())
                  .outcome,
              booking::Outcome::Collision);
    const int placeholder = addTermin(at("11:00"), at("11:30"), 0, "R9e9;");
    // A placeholder whose only item is the odd one raises nothing and blocks nothing when given a
    // person.
    r = booking::AssignPerson(database(), placeholder, 0, 12, false, now());
    ASSERT_TRUE(r.done()) << r.reason.toStdString();
    EXPECT_EQ(longColumn(placeholder, "Patient_Id"), 12);
}

TEST(ResourceEntries, OnlyTheWholeEntryIsReplaced) {
    // Only the whole entry "D1;" of the given resource is replaced, so D11 and U1 are left; an
    // empty list stays empty.
    EXPECT_EQ(booking::ReplaceResourceEntry("D1;D11;U1;", 1, 2), "D2;D11;U1;");
    EXPECT_EQ(booking::ReplaceResourceEntry("", 1, 2), "");
}

}  // namespace

namespace {

class TerminTextTest : public BookingFixture {};

TEST_F(TerminTextTest, PersonBlockTypeResourcesAndNoStalePerson) {
    // gTermPerson supplies the heading of the person block.
    refdata::gTermPerson = "Kunde";
    core::gDB.execute(
        "INSERT INTO Patienten (Kennummer, Firma, Vorname, Nachname, PLZ, Ort, Telefon) VALUES "
        "(12, 'Meier GmbH', 'Hans', 'Meier', '10115', 'Berlin', '030 1234')");
    // The type line of kBlockingType, the resources as bracketed names and Info come after the
    // date line, with lines joined by CR LF.
    const int booked = addTermin(at("10:00"), at("11:00"), 12, "D1;U7;", kBlockingType,
                                 {{"Info", "bring papers"}});
    const QString text = booking::GetTerminText(database(), booked);
    EXPECT_TRUE(
        text.startsWith("Kunde:\r\nMeier GmbH\r\nHans Meier\r\n10115 Berlin\r\n"
                        "Phone: 030 1234\r\n\r\n\r\nDatum/Zeit : "))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("\r\nTermin-Typ : Surgery\r\nRessourcen : [Adler] [Massage]\r\n"
                      "Info : bring papers"))
        << text.toStdString();
    // Without a person: the heading, one empty name line, never the person loaded before.
    const int free = addTermin(at("12:00"), at("13:00"), 0, "D1;", kPlaceholderType);
    const QString empty = booking::GetTerminText(database(), free);
    EXPECT_TRUE(empty.startsWith("Kunde:\r\n\r\n\r\n\r\nDatum/Zeit : ")) << empty.toStdString();
    EXPECT_FALSE(empty.contains("Meier"));
    // The placeholder type gives no type line.
    EXPECT_FALSE(empty.contains("Termin-Typ"));
    // Id 0 and an id that isn't stored both give an empty text.
    EXPECT_EQ(booking::GetTerminText(database(), 0), "");
    EXPECT_EQ(booking::GetTerminText(database(), 999), "");
}

}  // namespace

/*
 * Exercises booking::SaveTermin against a real database through BookingFixture. It covers new and
 * changed saves, the edit-stamp test against rows changed or deleted elsewhere, length limits
 * refused before anything is written, and the collision re-check made inside the write. It also
 * covers person checks, documentation entries, change-log truncation, and failures from a held
 * write lock or a file that cannot grow. Each test builds SaveRequest values through request(),
 * calls SaveTermin or BookRun, then reads the table back with count, column and log to show what
 * was and was not written.
 */
#include <gtest/gtest.h>

#include "booking/booking_run.h"
#include "booking/booking_state.h"
#include "booking/change_log.h"
#include "booking/collision_recheck.h"
#include "booking/documentation_entries.h"
#include "booking/save_termin.h"
#include "booking_fixture.h"
#include "core/program_preferences.h"
#include "core/texts.h"
#include "platform/db/base/db_error.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "support/prompt_script.h"

namespace {

using booking::Outcome;

// Fixture adding request() to build one save over a fixed slot and log() to read back the
// change-log rows of one appointment.
class SaveTerminTest : public BookingFixture {
  protected:
    // A save of the window's values over 10:00 to 10:30 on the resources.
    booking::SaveRequest request(const booking::TerminFields& fields, qint32 terminId = -1,
                                 vb::OleDate loadedStamp = 0) {
        // A terminId of -1 with stamp 0 is a new row; a change passes the row's id and the
        // Datum_Bearbeitung it read, which SaveTermin compares with the row before writing.
        booking::SaveRequest r;
        r.parts = booking::BuildTerminSQL(fields, now(), QString());
        r.terminId = terminId;
        r.loadedEditStamp = loadedStamp;
        r.begin = at("10:00");
        r.end = at("10:30");
        // Tied to typeId, so resetting typeId in a test also clears typeSelected without touching
        // the request.
        r.typeSelected = fields.typeId.has_value();
        // The log rows checked below show only this name's first 16 characters, the width of
        // tcl_bearbeiter.
        r.operatorName = QStringLiteral("Dr. Maximilian Mustermann");
        r.now = now();
        return r;
    }
    QStringList log(int id) {
        QStringList actions;
        // Each row comes back as "action / operator"; the query has no ORDER BY, so the expected
        // lists depend on rows returning in the order they were written.
        db::Recordset rs = database().openRecordset(
            QStringLiteral("SELECT tcl_aktion, tcl_bearbeiter FROM tbl_termin_changelog WHERE "
                           "tcl_termin_id = ?"),
            db::RecordsetType::ForwardOnly, {id});
        for (; !rs.eof(); rs.moveNext())
            actions << rs.value("tcl_aktion").toString() + " / " +
                           rs.value("tcl_bearbeiter").toString();
        return actions;
    }
};

TEST_F(SaveTerminTest, NewThenChangedGivesTwoRowsAndTwoLogRows) {
    // Turned on here so every save writes a log row; the log below then holds one "Neu" and two
    // "Ändern" entries.
    core::gChangeLogEnabled = true;
    booking::TerminFields fields = newAppointment({1});
    fields.info = QStringLiteral("first");
    const booking::BookingResult saved = booking::SaveTermin(database(), request(fields));
    ASSERT_EQ(saved.outcome, Outcome::Done) << saved.reason.toStdString();
    ASSERT_GT(saved.terminId, 0);

    // The change passes the stamp returned by the first save as its loaded stamp, as a window
    // would after saving.
    fields.info = QStringLiteral("second");
    const booking::BookingResult changed =
        booking::SaveTermin(database(), request(fields, saved.terminId, saved.stamp));
    ASSERT_EQ(changed.outcome, Outcome::Done) << changed.reason.toStdString();
    // Saving the same window again passes the stamp test with the stamp of the last save.
    const booking::BookingResult again =
        booking::SaveTermin(database(), request(fields, saved.terminId, changed.stamp));
    EXPECT_EQ(again.outcome, Outcome::Done);

    // One row only: both later saves updated the row the first save created, and Info holds the
    // last text.
    EXPECT_EQ(count("Termine"), 1);
    EXPECT_EQ(column(saved.terminId, "Info").toString(), QStringLiteral("second"));
    EXPECT_EQ(log(saved.terminId),
              (QStringList{"Neu / Dr. Maximilian M", "Ändern / Dr. Maximilian M",
                           "Ändern / Dr. Maximilian M"}));
}

// Sets no flag, so it relies on the change log being off when the fixture starts.
TEST_F(SaveTerminTest, ChangeLogOffWritesNoLogRow) {
    const booking::BookingResult saved =
        booking::SaveTermin(database(), request(newAppointment({1})));
    ASSERT_TRUE(saved.done());
    EXPECT_EQ(count("tbl_termin_changelog"), 0);
}

TEST_F(SaveTerminTest, NewIdComesFromItsOwnInsertWhateverElseCarriesTheStamp) {
    // Another workstation's row with the same stamp and start.
    addTermin(at("10:00"), at("10:30"), 0, "D2;", kPlaceholderType,
              {{"Datum_Bearbeitung", vb::Variant::fromDate(now())}});
    // Both earlier rows carry now() as their edit stamp, so finding the new row by its stamp would
    // be ambiguous.
    const int other = addTermin(at("10:30"), at("11:00"), 0, "D3;", kPlaceholderType,
                                {{"Datum_Bearbeitung", vb::Variant::fromDate(now())}});
    const booking::BookingResult saved =
        booking::SaveTermin(database(), request(newAppointment({1})));
    ASSERT_TRUE(saved.done());
    // A larger id than the last row added, and Resources "D1;" rather than D2 or D3, show the id
    // was taken from this insert.
    EXPECT_GT(saved.terminId, other);
    EXPECT_EQ(column(saved.terminId, "Resources").toString(), QStringLiteral("D1;"));
    // Its stamp is its own: the second of the clock was taken.
    EXPECT_GT(saved.stamp, now());
}

// The row's stamp is read first; the UPDATE then moves Datum_Bearbeitung to now(), so the loaded
// stamp no longer matches.
TEST_F(SaveTerminTest, ChangedOrDeletedElsewhereIsRefusedAndTheRowKept) {
    const int id =
        addTermin(at("10:00"), at("10:30"), 0, "D1;", kPlaceholderType, {{"Info", "theirs"}});
    const vb::OleDate loaded = column(id, "Datum_Bearbeitung").toDouble();
    database().execute(
        "UPDATE Termine SET Datum_Bearbeitung = ?, Info = 'changed' WHERE Kennummer = ?",
        {vb::Variant::fromDate(now()), id});
    booking::TerminFields fields = newAppointment({1});
    fields.info = QStringLiteral("mine");
    booking::BookingResult result = booking::SaveTermin(database(), request(fields, id, loaded));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.reason, booking::ModifiedElsewhereText());
    // The refusal wrote nothing: Info still holds the other workstation's text.
    EXPECT_EQ(column(id, "Info").toString(), QStringLiteral("changed"));

    // With the row gone, the same change is refused with its own text instead of being turned into
    // an insert, so the table stays empty.
    database().execute("DELETE FROM Termine WHERE Kennummer = ?", {id});
    result = booking::SaveTermin(database(), request(fields, id, loaded));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.reason, booking::DeletedElsewhereText());
    EXPECT_EQ(count("Termine"), 0);
}

// Person management off: the typed name is written into Name, which holds 64 characters.
TEST_F(SaveTerminTest, FreeTextNameLongerThanItsColumnIsRefusedBeforeWriting) {
    booking::TerminFields fields = newAppointment({1});
    fields.freeTextMode = true;
    // 65 characters, one more than the column; the refusal text carries 65 and 64 as its two
    // values.
    fields.personText = QString(65, QLatin1Char('n'));
    const booking::BookingResult result = booking::SaveTermin(database(), request(fields));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_EQ(result.reason, core::LoadText(3202, {"%s1", "65", "%s2", "64"}));
    // A run with the same fields is refused too, so neither path writes a row.
    booking::RunRequest run;
    run.parts = booking::BuildTerminSQL(fields, now(), QString());
    run.steps = booking::PlanSplitRun(at("14:00"), at("15:00"), 30).steps;
    run.now = now();
    EXPECT_EQ(booking::BookRun(database(), run).outcome, Outcome::Refused);
    EXPECT_EQ(count("Termine"), 0);

    // Two leading spaces, 64 characters and one trailing space make 67; the save succeeds and
    // stores length 64, so both the check and the write use the trimmed text.
    fields.personText = QStringLiteral("  ") + QString(64, QLatin1Char('n')) + QStringLiteral(" ");
    EXPECT_TRUE(booking::SaveTermin(database(), request(fields)).done());
    EXPECT_EQ(count("Termine", "Len(Name) = 64"), 1);
}

TEST_F(SaveTerminTest, TypeWithoutResourceIsRefusedWithoutTypeSaved) {
    // A type with no resources is refused; resetting typeId also clears typeSelected, and the same
    // fields then save with no resource at all.
    booking::TerminFields fields = newAppointment({});
    EXPECT_EQ(booking::SaveTermin(database(), request(fields)).outcome, Outcome::Refused);
    fields.typeId.reset();
    EXPECT_TRUE(booking::SaveTermin(database(), request(fields)).done());
    EXPECT_EQ(count("Termine"), 1);
}

TEST_F(SaveTerminTest, ResourceListLongerThanItsColumnIsRefusedBeforeWriting) {
    booking::TerminFields fields = newAppointment({});
    // Seventy ids, 100 to 169, build a resource list longer than its column; the refusal names the
    // limit in characters and nothing is inserted.
    for (int id = 100; id < 170; ++id)
        fields.resourceIds << id;
    const booking::BookingResult result = booking::SaveTermin(database(), request(fields));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_TRUE(result.reason.contains(QStringLiteral("characters")))
        << result.reason.toStdString();
    EXPECT_EQ(count("Termine"), 0);
}

TEST_F(SaveTerminTest, DeletionKeepsPersonsAppointmentsAndNeverTheSavedOne) {
    // Four rows: the one being saved, a person's row and a blocking row overlapping it on D1, and
    // an overlapping row on D2 that never collides.
    core::gChangeLogEnabled = true;
    const int own = addTermin(at("10:00"), at("10:30"), 0, "D1;");
    const int withPerson = addTermin(at("10:10"), at("10:20"), 12, "D1;");
    const int without = addTermin(at("10:15"), at("10:45"), 0, "D1;", kBlockingType);
    const int otherResource = addTermin(at("10:00"), at("10:30"), 0, "D2;");
    booking::SaveRequest r =
        request(newAppointment({1}), own, column(own, "Datum_Bearbeitung").toDouble());
    // Deletion is ticked but person rows are kept, so of the two shown collisions only the one
    // without a person is deleted.
    r.consent.deleteCollisions = true;
    r.consent.keepPatCollisions = true;
    const auto seen = [this](int id) {
        return booking::SeenRow{id, column(id, "Datum_Bearbeitung").toDouble()};
    };
    // Both are shown with their current stamps, so neither counts as changed since the window
    // showed it.
    r.consent.shown = {seen(withPerson), seen(without)};
    const booking::BookingResult result = booking::SaveTermin(database(), r);
    ASSERT_TRUE(result.done()) << result.reason.toStdString();
    // One row deleted: the saved row itself overlaps the same slot on D1 but is never counted
    // among its own collisions.
    EXPECT_EQ(result.rowsDeleted, 1);
    EXPECT_EQ(count("Termine", QStringLiteral("Kennummer = %1").arg(without)), 0);
    for (int id : {own, withPerson, otherResource})
        EXPECT_EQ(count("Termine", QStringLiteral("Kennummer = %1").arg(id)), 1) << id;
    // The deletion is logged with the deleted id before the change entry, both under the saved
    // row's id.
    EXPECT_EQ(
        log(own),
        (QStringList{QStringLiteral("Kollisionen löschen : Kennummer IN (%1) / Dr. Maximilian M")
                         .arg(without),
                     "Ändern / Dr. Maximilian M"}));
}

// The window checked an empty slot; another workstation booked it before the save.
TEST_F(SaveTerminTest, BlockingBookingMadeSinceTheCheckStopsTheSave) {
    // Each case sets the other row's person and type, whether collisions are allowed, whether and
    // how the row was shown, and the expected outcome and row count.
    const struct {
        const char* name;
        int person;
        int type;
        bool allowCollisions;
        bool shown;
        bool changedSince;
        bool deleteCollisions;
        Outcome expected;
        int rowsAfter;
    } cases[] = {
        {"a person's appointment", 14, kPlaceholderType, false, false, false, false,
         Outcome::Collision, 1},
        {"the same, deletion ticked", 14, kPlaceholderType, false, false, false, true,
         Outcome::Collision, 1},
        {"a type that may not be overbooked", 0, kBlockingType, false, false, false, false,
         Outcome::Collision, 1},
        {"the same, shown and accepted", 0, kBlockingType, false, true, false, false, Outcome::Done,
         2},
        {"the same, shown and deleted", 0, kBlockingType, false, true, false, true, Outcome::Done,
         1},
        {"the same, shown but changed since", 0, kBlockingType, false, true, true, false,
         Outcome::Collision, 1},
        {"the same, shown but changed since, deletion ticked", 0, kBlockingType, false, true, true,
         true, Outcome::Collision, 1},
        {"a placeholder", 0, kPlaceholderType, false, false, false, false, Outcome::Done, 2},
        {"a placeholder, deletion ticked: not shown, not deleted", 0, kPlaceholderType, false,
         false, false, true, Outcome::Done, 2},
        {"a person's appointment, collisions allowed", 14, kPlaceholderType, true, false, false,
         false, Outcome::Done, 2},
    };
    // Each case starts from an empty table, so rowsAfter counts only the other row plus the saved
    // one if it was inserted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        database().execute("DELETE FROM Termine");
        core::gAllowCollisions = c.allowCollisions;
        // Runs 10:15 to 11:00 and names resource 1 after D2, so it overlaps the 10:00 to 10:30
        // save on resource 1.
        const int other = addTermin(at("10:15"), at("11:00"), c.person, "D2;D1;", c.type);
        booking::SaveRequest r = request(newAppointment({1}));
        r.consent.deleteCollisions = c.deleteCollisions;
        // One second is 1.0 / 86400 of a day in OLE dates, so changedSince shows a stamp one
        // second older than the row's and the consent no longer covers it.
        if (c.shown)
            r.consent.shown = {{other, column(other, "Datum_Bearbeitung").toDouble() -
                                           (c.changedSince ? 1.0 / 86400 : 0)}};
        const booking::BookingResult result = booking::SaveTermin(database(), r);
        // Person rows collide whatever the deletion tick says, unless collisions are allowed;
        // blocking rows pass only when shown with a matching stamp; placeholders never collide and
        // are never deleted unless shown.
        EXPECT_EQ(result.outcome, c.expected) << result.reason.toStdString();
        EXPECT_EQ(count("Termine"), c.rowsAfter);
    }
}

// A resource list that fails to parse after naming the resource (a service id of -1, as
// the SQL console can write) collides on what it named; the re-check, holding the write
// lock, asks nothing.
TEST_F(SaveTerminTest, ListThatFailsToParseCollidesOnWhatItNamedWithoutABox) {
    // Records every prompt, so an empty list afterwards shows the save ran without asking the
    // user.
    PromptScript prompts;
    addTermin(at("10:15"), at("11:00"), 14, "R1;U-1;", kPlaceholderType);
    const booking::BookingResult result =
        booking::SaveTermin(database(), request(newAppointment({1})));
    EXPECT_EQ(result.outcome, Outcome::Collision) << result.reason.toStdString();
    // The collision stopped the insert: only the other row remains.
    EXPECT_EQ(count("Termine"), 1);
    EXPECT_TRUE(prompts.shown().empty());
}

// The re-check inside the write judges by what the rows name, not by the reference data
// this workstation has loaded: with none loaded (a booking procedure run on its own), a
// row on the booked resource by any kind of entry still stops the save.
TEST_F(SaveTerminTest, TheWritesReCheckNeedsNoLoadedReferenceData) {
    // Built once before the loop; each pass clears the table and installs an empty reference model
    // before saving.
    const booking::SaveRequest r = request(newAppointment({1}));
    for (const char* resources : {"D1;", "R1;", "M1;", "G1;", "D3;R1;"}) {
        SCOPED_TRACE(resources);
        database().execute("DELETE FROM Termine");
        addTermin(at("10:15"), at("11:00"), 14, QString::fromLatin1(resources), kBlockingType);
        // Installed with nothing added, so the save cannot rely on loaded reference data to judge
        // the row.
        ReferenceModelBuilder().install();
        const booking::BookingResult result = booking::SaveTermin(database(), r);
        // Any outcome but Done is accepted; the row count shows nothing was inserted.
        EXPECT_NE(result.outcome, Outcome::Done) << result.reason.toStdString();
        EXPECT_EQ(count("Termine"), 1);
    }
    // Pins what ResourceIdsOf returns for a mixed list: of its six items only 2 and 3 come back,
    // and 2 only once though listed twice.
    EXPECT_EQ(booking::ResourceIdsOf(QStringLiteral("D2;U7;R1234;M3;D2;G")), (QList<int>{2, 3}));
}

// A list with an id beyond 16 bits, as an import or another program can write it, counts
// up to that item, as the collision display reads it: the save collides on what the list
// names before it and books beside that; nothing raises and no box shows.
TEST_F(SaveTerminTest, ListWithAnIdBeyond16BitsCountsUpToThatItem) {
    PromptScript prompts;
    // Each case holds the other row's resource list, the resource the save books, and the expected
    // outcome.
    const struct {
        const char* resources;
        int bookedOn;
        Outcome expected;
    } cases[] = {
        {"R9e9;", 1, Outcome::Done},
        {"D9D9;D1;", 1, Outcome::Done},
        {"D2;G9D9;", 2, Outcome::Collision},
        {"D2;G9D9;", 1, Outcome::Done},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.resources) + " booked on " + std::to_string(c.bookedOn));
        database().execute("DELETE FROM Termine");
        addTermin(at("10:15"), at("11:00"), 14, c.resources);
        const booking::BookingResult result =
            booking::SaveTermin(database(), request(newAppointment({c.bookedOn})));
        EXPECT_EQ(result.outcome, c.expected) << result.reason.toStdString();
        // Done means the save was inserted beside the other row, giving 2; a collision leaves only
        // the other row.
        EXPECT_EQ(count("Termine"), c.expected == Outcome::Done ? 2 : 1);
    }
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(SaveTerminTest, PersonBookedTwiceSinceTheCheckStopsTheSave) {
    // Person 12 already has an appointment at 10:00 to 10:30 on D3, which shares no resource with
    // the save on resource 1.
    addPerson(12);
    addTermin(at("10:00"), at("10:30"), 12, "D3;");
    booking::TerminFields fields = newAppointment({1});
    fields.patId = 12;
    booking::SaveRequest r = request(fields);
    // With the prohibition on, the person's overlap alone is a collision; with it off, the same
    // request is saved.
    r.patSimultaneousProhibit = true;
    EXPECT_EQ(booking::SaveTermin(database(), r).outcome, Outcome::Collision);
    r.patSimultaneousProhibit = false;
    EXPECT_EQ(booking::SaveTermin(database(), r).outcome, Outcome::Done);
}

// Another workstation deleted the person after the window loaded it: neither a save, a
// change nor a run writes an appointment for it; the dummy person needs no row.
TEST_F(SaveTerminTest, PersonDeletedSinceLoadingIsRefused) {
    addPerson(12);
    // The appointment is created while the person exists; the person row is then deleted behind
    // it.
    const int id = addTermin(at("10:00"), at("10:30"), 12, "D1;");
    database().execute("DELETE FROM Patienten WHERE Kennummer = 12");
    booking::TerminFields fields = newAppointment({1});
    fields.patId = 12;
    const booking::BookingResult added = booking::SaveTermin(database(), request(fields));
    EXPECT_EQ(added.outcome, Outcome::Refused);
    EXPECT_EQ(added.reason, core::LoadText(1167));
    // A change of the existing row to 12:00 is refused as well, and its start stays at 10:00 as
    // checked below.
    booking::SaveRequest change = request(fields, id, column(id, "Datum_Bearbeitung").toDouble());
    change.begin = at("12:00");
    change.end = at("12:30");
    EXPECT_EQ(booking::SaveTermin(database(), change).outcome, Outcome::Refused);
    booking::RunRequest run;
    run.parts = booking::BuildTerminSQL(fields, now(), QString());
    run.steps = booking::PlanSplitRun(at("14:00"), at("15:00"), 30).steps;
    run.now = now();
    EXPECT_EQ(booking::BookRun(database(), run).outcome, Outcome::Refused);
    EXPECT_EQ(count("Termine"), 1);
    EXPECT_DOUBLE_EQ(column(id, "Datum_Beginn").toDouble(), at("10:00"));

    // Person 1 has no Patienten row, yet the save goes through; it is moved to 16:00 so it does
    // not overlap person 12's row on D1 at 10:00.
    fields.patId = 1;
    booking::SaveRequest dummy = request(fields);
    dummy.begin = at("16:00");
    dummy.end = at("16:30");
    EXPECT_EQ(booking::SaveTermin(database(), dummy).outcome, Outcome::Done);
}

TEST_F(SaveTerminTest, DocumentationFollowsTheMovedAppointment) {
    addPerson(15);
    const int id = addTermin(at("10:00"), at("10:30"), 12, "D1;");
    // An entry with id 0 is new: the first save returns its id, the second, with the id set,
    // returns 0 and adds no row.
    booking::DocumentationEntry entry{
        0, id, 12, at("10:00"), 1, QString(300, QLatin1Char('x')), "a.pdf"};
    const qint32 entryId = booking::SaveDocumentationEntry(entry);
    ASSERT_GT(entryId, 0);
    entry.id = entryId;
    entry.text = QStringLiteral("changed");
    EXPECT_EQ(booking::SaveDocumentationEntry(entry), 0);
    EXPECT_EQ(count("tbl_treatment_documentation"), 1);

    booking::TerminFields fields = newAppointment({1});
    fields.patId = 15;
    // Moving the appointment to at("14:00", 1) for person 15 carries the documentation row's
    // customer and date along, while its text stays the one last saved.
    booking::SaveRequest r = request(fields, id, column(id, "Datum_Bearbeitung").toDouble());
    r.begin = at("14:00", 1);
    r.end = at("14:30", 1);
    ASSERT_TRUE(booking::SaveTermin(database(), r).done());
    db::Recordset rs = database().openRecordset("SELECT * FROM tbl_treatment_documentation",
                                                db::RecordsetType::ForwardOnly);
    EXPECT_EQ(rs.value("trd_customer_id").toDouble(), 15);
    EXPECT_DOUBLE_EQ(rs.value("trd_date").toDouble(), at("14:00", 1));
    EXPECT_EQ(rs.value("trd_text").toString(), QStringLiteral("changed"));
}

TEST_F(SaveTerminTest, DocumentationTextIsCutTo255) {
    // Given 300 characters of text, the stored text keeps 255.
    const qint32 id =
        booking::SaveDocumentationEntry({0, 1, 2, at("10:00"), 1, QString(300, 'y'), {}});
    ASSERT_GT(id, 0);
    db::Recordset rs = database().openRecordset("SELECT trd_text FROM tbl_treatment_documentation",
                                                db::RecordsetType::ForwardOnly);
    EXPECT_EQ(rs.value("trd_text").toString().size(), 255);
}

TEST_F(SaveTerminTest, LogTextsAreCutToTheirColumns) {
    core::gChangeLogEnabled = true;
    // A text longer than its column; the stored action keeps the first 255 characters.
    const QString action = QStringLiteral("Löschen : Resources LIKE '*D1;*'") + QString(300, 'z');
    EXPECT_TRUE(booking::WriteChangeLog(database(), 0, QStringLiteral("A station name of 30 chars"),
                                        action));
    db::Recordset rs = database().openRecordset("SELECT * FROM tbl_termin_changelog",
                                                db::RecordsetType::ForwardOnly);
    // The station name keeps its first 16 characters, the same width as the operator name in the
    // log test above.
    EXPECT_EQ(rs.value("tcl_bearbeiter").toString(), QStringLiteral("A station name o"));
    EXPECT_EQ(rs.value("tcl_aktion").toString(), action.left(255));
    EXPECT_DOUBLE_EQ(rs.value("tcl_datum").toDouble(), now());
}

// Another connection holds the write lock beyond the busy timeout: nothing changes.
TEST_F(SaveTerminTest, LockHeldTooLongFailsAndChangesNothing) {
    const int id =
        addTermin(at("10:00"), at("10:30"), 0, "D1;", kPlaceholderType, {{"Info", "kept"}});
    booking::TerminFields fields = newAppointment({1});
    fields.info = QStringLiteral("lost?");
    const booking::SaveRequest change =
        request(fields, id, column(id, "Datum_Bearbeitung").toDouble());
    booking::BookingResult changed;
    booking::BookingResult inserted;
    {
        // While the lock is held a second Database on the same file tries a change and an insert;
        // the block closes it and releases the lock before the checks below read through the
        // fixture's database.
        WriteLockHolder lock(path());
        db::Database mine;
        mine.open(path());
        changed = booking::SaveTermin(mine, change);
        inserted = booking::SaveTermin(mine, request(fields));
    }
    EXPECT_EQ(changed.outcome, Outcome::Failed);
    EXPECT_EQ(inserted.outcome, Outcome::Failed);
    // Repairing the database would not help: the user is told to try again.
    EXPECT_EQ(changed.reason, core::LoadText(3200));
    EXPECT_EQ(inserted.reason, core::LoadText(3200));
    EXPECT_EQ(count("Termine"), 1);
    // The failed change left the row's text as it was.
    EXPECT_EQ(column(id, "Info").toString(), QStringLiteral("kept"));
}

// The file can't grow (a full disk): the file is filled with appointments like the one to
// save, each written on its own, until one no longer fits; the save that follows fails,
// tells the user that the disk is full and leaves the table as it was.
TEST_F(SaveTerminTest, FullDiskFailsWithItsOwnText) {
    db::Connection& connection = db::connectionOf(database());
    connection.exec(QStringLiteral("PRAGMA synchronous = OFF"));  // only to fill it quickly
    // Capping max_page_count at the current page_count stops the file from growing.
    connection.exec(QStringLiteral("PRAGMA max_page_count = %1")
                        .arg(connection.scalar(QStringLiteral("PRAGMA page_count")).integer));
    const booking::SaveRequest save = request(newAppointment({1}));
    booking::TerminStatementParts filler = save.parts;
    // The filler rows get a stamp of 07:00 instead of the save's own stamp.
    filler.values[filler.stampIndex] = vb::Variant::fromDate(at("07:00"));
    const booking::BoundStatement insert =
        booking::InsertTerminStatement(filler, save.begin, save.end);
    int error = 0;
    // Inserts until the first DbError, capped at 100000 tries; the assertion requires that error
    // to be the disk-full one.
    for (int i = 0; i < 100000 && error == 0; ++i) {
        try {
            database().execute(insert.sql, insert.params);
        } catch (const db::DbError& e) {
            error = e.number();
        }
    }
    ASSERT_EQ(error, db::kErrDiskFull);
    // Taken after filling, so the save that follows must leave exactly this many rows.
    const int before = count("Termine");
    const booking::BookingResult result = booking::SaveTermin(database(), save);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    EXPECT_EQ(result.reason, core::LoadText(3201));
    EXPECT_EQ(count("Termine"), before);
    // Lifts the page cap and restores full sync on the fixture's connection, which the rest of the
    // test still uses.
    connection.exec(QStringLiteral("PRAGMA max_page_count = 1000000000"));
    connection.exec(QStringLiteral("PRAGMA synchronous = FULL"));
}

}  // namespace

/*
 * Tests loading, saving and deleting person rows, where a save writes only the columns that differ
 * between the loaded and edited values. A column that changed in the database since the load makes
 * the whole save a conflict, and nothing is written. Deletion is refused while appointments or
 * treatment documentation refer to the person, and it can write a change log row. Two tests start
 * a second process that runs a normally skipped test on the same database file, whose path is
 * passed through an environment variable. They check that concurrent booking and deleting, and
 * concurrent edits of different columns, lose nothing.
 */
#include "persons/person_record.h"

#include <memory>

#include "booking/save_termin.h"
#include "person_fixture.h"

namespace {

using persons::DeleteOutcome;
using persons::PersonValues;
using persons::SaveOutcome;

// Each test starts with one person, Meier, whose id is kept in meier.
class PersonRecordTest : public PersonDataTest {
  protected:
    void SetUp() override {
        PersonDataTest::SetUp();
        meier = addPerson({{"Nachname", "Meier"},
                           {"Vorname", "Hans"},
                           {"Strasse", "Weg 1"},
                           {"SMS_Reminder", true},
                           {"Geschlecht", 0}});
    }
    // Expects the row to exist.
    PersonValues load(qint32 id) { return persons::LoadPersonRow(db(), id).value(); }
    qint32 meier = 0;
};

TEST_F(PersonRecordTest, SavesOnlyTheEditedColumns) {
    const PersonValues loaded = load(meier);
    PersonValues edited = loaded;
    edited["Vorname"] = QStringLiteral("Hanna");
    edited["Strasse"] = QString();                         // stored as one blank
    edited["SMS_Reminder"] = vb::Variant::fromInteger(1);  // a box's 1 is Jet's True: unchanged
    // Meanwhile another workstation changes the phone number.
    db().execute(QStringLiteral("UPDATE Patienten SET Telefon = '0711' WHERE Kennummer = ?"),
                 {meier});
    // No change log row is requested.
    const persons::SaveResult result =
        persons::SavePersonValues(db(), meier, loaded, edited, std::nullopt);
    ASSERT_EQ(result.outcome, SaveOutcome::Updated) << result.reason.toStdString();
    EXPECT_EQ(column(meier, "Vorname").toString(), QStringLiteral("Hanna"));
    EXPECT_EQ(column(meier, "Strasse").toString(), QStringLiteral(" "));
    // Telefon was not edited, so the change made elsewhere survives, and the returned stored
    // values include it.
    EXPECT_EQ(column(meier, "Telefon").toString(), QStringLiteral("0711"));
    EXPECT_EQ(result.stored.value("Telefon").toString(), QStringLiteral("0711"));
}

TEST_F(PersonRecordTest, RefusesToOverwriteAColumnChangedElsewhere) {
    const PersonValues loaded = load(meier);
    PersonValues edited = loaded;
    edited["Vorname"] = QStringLiteral("Hanna");
    edited["Info"] = QStringLiteral("new note");
    db().execute(QStringLiteral("UPDATE Patienten SET Vorname = 'Heinz' WHERE Kennummer = ?"),
                 {meier});
    // A change log row is requested here, but the conflict must keep it from being written.
    const persons::SaveResult result = persons::SavePersonValues(
        db(), meier, loaded, edited, persons::ChangeLogRow{"WS1", "rename"});
    // Only Vorname conflicts, yet the non-conflicting Info edit is not written either.
    EXPECT_EQ(result.outcome, SaveOutcome::Conflict);
    EXPECT_EQ(result.conflicts, QStringList{QStringLiteral("Vorname")});
    EXPECT_EQ(column(meier, "Vorname").toString(), QStringLiteral("Heinz"));
    EXPECT_TRUE(column(meier, "Info").isNull());
    EXPECT_TRUE(db().openRecordset(QStringLiteral("SELECT * FROM tbl_termin_changelog"),
                                   db::RecordsetType::ForwardOnly)
                    .eof());
}

TEST_F(PersonRecordTest, AddsANewPersonOrOneDeletedElsewhereAndFailsCleanly) {
    PersonValues edited;
    edited["Nachname"] = QStringLiteral("Neu");
    edited["Vorname"] = QStringLiteral("Nina");
    edited["Email_Reminder"] = false;
    // Id -1 with empty loaded values adds a new person.
    const persons::SaveResult added = persons::SavePersonValues(db(), -1, {}, edited, std::nullopt);
    ASSERT_EQ(added.outcome, SaveOutcome::Added);
    EXPECT_GT(added.Kennummer, meier);
    // Strasse was not given, yet it is stored as one blank.
    EXPECT_EQ(column(added.Kennummer, "Strasse").toString(), QStringLiteral(" "));

    // A text too long for its column: nothing is written, the reason comes back.
    PersonValues tooLong = load(meier);
    const PersonValues loaded = tooLong;
    // Eighty characters do not fit the column, so the save fails as a whole and Info stays null.
    tooLong["Vorname"] = QString(80, QLatin1Char('x'));
    tooLong["Info"] = QStringLiteral("kept?");
    const persons::SaveResult failed =
        persons::SavePersonValues(db(), meier, loaded, tooLong, std::nullopt);
    EXPECT_EQ(failed.outcome, SaveOutcome::Failed);
    EXPECT_FALSE(failed.reason.isEmpty());
    EXPECT_TRUE(column(meier, "Info").isNull());
}

TEST_F(PersonRecordTest, DeletesOnlyAPersonNothingRefersTo) {
    const qint32 booked = addPerson({{"Nachname", "Booked"}});
    const qint32 documented = addPerson({{"Nachname", "Documented"}});
    data.row(QStringLiteral("Termine"),
             {{"Patient_Id", booked}, {"Datum_Beginn", 46000.5}, {"Datum_Ende", 46000.6}});
    data.row(QStringLiteral("tbl_treatment_documentation"), {{"trd_customer_id", documented}});
    // Person id 0 has no appointments.
    EXPECT_EQ(persons::CountPatTermine(db(), booked), 1);
    EXPECT_EQ(persons::CountPatTermine(db(), 0), 0);
    const persons::DeleteResult bookedResult = persons::DeletePerson(db(), booked, std::nullopt);
    EXPECT_EQ(bookedResult.outcome, DeleteOutcome::Booked);
    EXPECT_EQ(bookedResult.references, 1);
    const persons::DeleteResult documentedResult =
        persons::DeletePerson(db(), documented, std::nullopt);
    EXPECT_EQ(documentedResult.outcome, DeleteOutcome::Documented);
    EXPECT_EQ(documentedResult.references, 1);
    // The station name is cut to its first 16 characters in the log, and the action text comes
    // from DeleteLogText.
    EXPECT_EQ(persons::DeletePerson(
                  db(), meier,
                  persons::ChangeLogRow{"a station name too long", persons::DeleteLogText(meier)})
                  .outcome,
              DeleteOutcome::Deleted);
    // Deleting the same person again finds nothing.
    EXPECT_EQ(persons::DeletePerson(db(), meier, std::nullopt).outcome, DeleteOutcome::NotFound);
    // Only the two referenced persons remain.
    EXPECT_EQ(count(QStringLiteral("1=1")), 2);
    const db::Recordset log = db().openRecordset(
        QStringLiteral("SELECT * FROM tbl_termin_changelog"), db::RecordsetType::ForwardOnly);
    EXPECT_EQ(log.value(QStringLiteral("tcl_bearbeiter")).toString(),
              QStringLiteral("a station name t"));
    EXPECT_EQ(log.value(QStringLiteral("tcl_aktion")).toString(),
              QStringLiteral("Löschen des Patienten %1").arg(meier));
}

TEST(PersonNameCode, ComparesTwoLettersOfTheSurnameAndOneOfTheFirstName) {
    // Case is ignored, and only the first two surname letters and the first first-name letter
    // count. So Meier/Hans and meyer/h give the same code, while Schulz differs in the surname
    // letters.
    EXPECT_EQ(persons::GetNameCode(QStringLiteral("Meier"), QStringLiteral("Hans")),
              persons::GetNameCode(QStringLiteral("meyer"), QStringLiteral("h")));
    EXPECT_NE(persons::GetNameCode(QStringLiteral("Meier"), QStringLiteral("Hans")),
              persons::GetNameCode(QStringLiteral("Schulz"), QStringLiteral("Hans")));
    EXPECT_EQ(persons::RenameLogText(7, QStringLiteral("Hans Meier"), QStringLiteral("Jo"),
                                     QStringLiteral("O'Neil")),
              QStringLiteral("Überschreiben des Patienten 7 : Hans Meier >>> Jo O'Neil"));
}

// A workstation deleting persons while another books them through the program's own
// booking; and two workstations editing different columns of one person.
constexpr const char* kRaceDatabase = "VESK_TEST_PERSON_RACE";
constexpr const char* kColumnDatabase = "VESK_TEST_PERSON_COLUMNS";
// The number of persons raced over, and the number of saves each workstation makes.
constexpr int kRounds = 1000;
constexpr int kEdits = 500;
// Person 1 is the dummy person, which every booking may name: the race runs on 2 and on.
constexpr qint32 kFirstRacer = 2;

TEST(PersonRaceWorkstationProcess, BooksWhileTheOtherDeletes) {
    const QString path = qEnvironmentVariable(kRaceDatabase);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of PersonRecordTest";
    db::Database database;
    database.open(path);
    // From the other end, so that the two meet on the same persons halfway.
    const vb::OleDate begin = vb::toOleDate(QDate(2026, 3, 12)) + 9.0 / 24;
    // Books persons from kFirstRacer + kRounds - 1 down to kFirstRacer, while the deleting process
    // goes upward.
    for (qint32 person = kFirstRacer + kRounds - 1; person >= kFirstRacer; --person) {
        booking::TerminFields fields;
        fields.patId = person;
        booking::SaveRequest request;
        request.parts = booking::BuildTerminSQL(fields, vb::Now(), QString());
        request.begin = begin;
        request.end = begin + 1.0 / 24;
        request.now = vb::Now();
        const booking::BookingResult result = booking::SaveTermin(database, request);
        // Booked, or refused because the person is gone; never failed.
        ASSERT_TRUE(result.done() || result.outcome == booking::Outcome::Refused)
            << result.reason.toStdString();
        if (!result.done()) {
            EXPECT_FALSE(result.reason.isEmpty());
        }
    }
}

TEST_F(PersonDataTest, APersonDeletedWhileBookedNeverLeavesAnAppointmentWithoutPerson) {
    // Adds persons 1 to kFirstRacer + kRounds - 1, the first being the dummy person.
    for (int i = 1; i < kFirstRacer + kRounds; ++i)
        addPerson({{"Nachname", QStringLiteral("P%1").arg(i)}});
    const std::unique_ptr<TestProcess> second = startWorkstation(
        "PersonRaceWorkstationProcess.BooksWhileTheOtherDeletes", kRaceDatabase, data.path());
    db::Database database;
    database.open(data.path());
    int deleted = 0;
    for (qint32 person = kFirstRacer; person < kFirstRacer + kRounds; ++person) {
        // A person is either deleted or refused as booked; the delete never fails.
        const DeleteOutcome outcome = persons::DeletePerson(database, person, std::nullopt).outcome;
        ASSERT_TRUE(outcome == DeleteOutcome::Deleted || outcome == DeleteOutcome::Booked);
        deleted += outcome == DeleteOutcome::Deleted;
    }
    EXPECT_TRUE(second->passes(300000));
    // No appointment may name a person who no longer exists.
    EXPECT_TRUE(db().openRecordset(QStringLiteral("SELECT Kennummer FROM Termine WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM Patienten WHERE "
                                                  "Patienten.Kennummer = Termine.Patient_Id)"),
                                   db::RecordsetType::ForwardOnly)
                    .eof());
    // Each person was either deleted before its booking or booked before its delete.
    EXPECT_EQ(deleted + static_cast<int>(
                            db().openRecordset(QStringLiteral("SELECT Count(*) AS n FROM Termine"),
                                               db::RecordsetType::ForwardOnly)
                                .value(QStringLiteral("n"))
                                .toDouble()),
              kRounds);
}

// Sets `column` of person 1 to 1, 2, ... each from the values it loaded.
void editColumn(const QString& path, const QString& column) {
    db::Database database;
    database.open(path);
    int saved = 0;
    while (saved < kEdits) {
        const PersonValues loaded = persons::LoadPersonRow(database, 1).value();
        PersonValues edited = loaded;
        edited[column] = QString::number(saved + 1);
        const persons::SaveResult result =
            persons::SavePersonValues(database, 1, loaded, edited, std::nullopt);
        ASSERT_EQ(result.outcome, SaveOutcome::Updated) << result.reason.toStdString();
        ++saved;
    }
}

TEST(PersonColumnWorkstationProcess, EditsTheFax) {
    const QString path = qEnvironmentVariable(kColumnDatabase);
    if (path.isEmpty())
        GTEST_SKIP() << "runs as the second process of PersonRecordTest";
    editColumn(path, QStringLiteral("Fax"));
}

TEST_F(PersonDataTest, TwoWorkstationsEditingDifferentColumnsLoseNoChange) {
    // As the first person added, Shared is person 1, the row both processes edit.
    addPerson({{"Nachname", "Shared"}});
    const std::unique_ptr<TestProcess> second = startWorkstation(
        "PersonColumnWorkstationProcess.EditsTheFax", kColumnDatabase, data.path());
    editColumn(data.path(), QStringLiteral("Telefon2"));
    EXPECT_TRUE(second->passes());
    // Every one of the kEdits saves on each side survived, so the last value is kEdits.
    EXPECT_EQ(column(1, "Telefon2").toString(), QString::number(kEdits));
    EXPECT_EQ(column(1, "Fax").toString(), QString::number(kEdits));
}

// Both workstations edit the same column from the same loaded values: the later save is
// refused, never silently overwriting the first.
TEST_F(PersonDataTest, TheSameColumnEditedTwiceFromOneLoadIsRefusedTheSecondTime) {
    const qint32 id = addPerson({{"Nachname", "Shared"}});
    // Both edits start from this one load, so the second save sees the Fax that the first one
    // stored.
    const PersonValues loaded = persons::LoadPersonRow(db(), id).value();
    PersonValues first = loaded, second = loaded;
    first["Fax"] = QStringLiteral("1");
    second["Fax"] = QStringLiteral("2");
    EXPECT_EQ(persons::SavePersonValues(db(), id, loaded, first, std::nullopt).outcome,
              SaveOutcome::Updated);
    EXPECT_EQ(persons::SavePersonValues(db(), id, loaded, second, std::nullopt).outcome,
              SaveOutcome::Conflict);
    // The refused save leaves the first value in place.
    EXPECT_EQ(column(id, "Fax").toString(), QStringLiteral("1"));
}

}  // namespace

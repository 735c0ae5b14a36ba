/*
 * Tests the data cleanups of the settings against a new database with the program's schema, made
 * in a temporary folder for each test. The fixture's helpers insert appointments, persons and
 * documentation, and return the new row's id or a count, so each test can say which rows are
 * expected to remain. The tests cover reading the days box, deleting past appointments, merging
 * namesake persons and deleting persons that nothing refers to.
 */
#include "settings/data_cleanups.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>

#include "core/database_schema.h"
#include "platform/db/connection.h"
#include "platform/db/database.h"
#include "platform/vb/clock.h"
#include "platform/vb/conversions.h"
#include "platform/vb/date_functions.h"
#include "platform/vb/variant.h"

namespace {

class DataCleanupsTest : public ::testing::Test {
  protected:
    // The file is created, then opened, then given the schema on this connection, so every helper
    // below finds its tables.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        const QString path = dir_.filePath("vesk.mdb");
        db::Database::create(path);
        db_.open(path);
        core::createDatabaseSchema(db_);
    }

    // Dates go in as date Variants; a person of 0 books the appointment for nobody.
    qint32 termin(double begin, double end, qint32 person = 0) {
        db_.execute("INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id) VALUES (?, ?, ?)",
                    {vb::Variant::fromDate(begin), vb::Variant::fromDate(end),
                     vb::Variant::fromLong(person)});
        return lastId("Termine");
    }
    // The phone is a Variant so that a test can store Null; the street defaults to Null.
    qint32 person(const QString& surname, const QString& firstName, const vb::Variant& phone,
                  const vb::Variant& street = vb::Variant::null()) {
        db_.execute(
            "INSERT INTO Patienten (Nachname, Vorname, Telefon, Strasse) VALUES (?, ?, ?, ?)",
            {surname, firstName, phone, street});
        return lastId("Patienten");
    }
    void document(qint32 person) {
        db_.execute(
            "INSERT INTO tbl_treatment_documentation (trd_customer_id, trd_text) VALUES "
            "(?, 'Befund')",
            {vb::Variant::fromLong(person)});
    }
    // Max(Kennummer) is the newest row only while each insert gets a higher number than any before
    // it.
    qint32 lastId(const QString& table) {
        return vb::CLng(db_.openRecordset("SELECT Max(Kennummer) AS k FROM " + table).value("k"));
    }
    // The statement must name its count column "n"; the value is read as a double and truncated to
    // int.
    int count(const QString& sql, const QList<vb::Variant>& params = {}) {
        return static_cast<int>(
            db_.openRecordset(sql, db::RecordsetType::ForwardOnly, params).value("n").toDouble());
    }
    bool exists(const QString& table, qint32 id) {
        return count("SELECT Count(*) AS n FROM " + table + " WHERE Kennummer = ?",
                     {vb::Variant::fromLong(id)}) == 1;
    }

    QTemporaryDir dir_;
    db::Database db_;
};

TEST_F(DataCleanupsTest, TheDaysBoxGivesAWholeNumberFromOneTo32767) {
    const struct {
        const char* text;
        int days;
    } cases[] = {{"", 1},    {"0", 1},   {"-3", 1},    {"abc", 1},       {"30", 30},
                 {"2.5", 2}, {"3.5", 4}, {" 1 2", 12}, {"99999", 32767}, {"1e9", 32767}};
    for (const auto& c : cases)
        EXPECT_EQ(settings::OldTermineDays(c.text), c.days) << c.text;
}

TEST_F(DataCleanupsTest, PastAppointmentsGoInBatchesSparingThePatternWeekAndOldRows) {
    const double today = std::floor(vb::Now());
    // Stepping back one day at a time from 100 days ago until Weekday gives 2 finds the Monday
    // that starts the pattern week, well over 30 days past.
    double week = today - 100;
    while (vb::Weekday(week) != 2)  // its Monday
        week -= 1;
    // With 30 days, 8 rows are old and not spared: ended40, beforeWeek, afterWeek (half a day past
    // the week's seventh day) and the five rows from 60 days ago. ended10 is too recent, and the
    // 2004 row is spared as a row from before 2005.
    const qint32 ended40 = termin(today - 41, today - 40);
    const qint32 ended10 = termin(today - 11, today - 10);
    const qint32 before2005 = termin(vb::DateSerial(2004, 12, 30), vb::DateSerial(2004, 12, 30));
    const qint32 inWeek = termin(week + 3 + 0.4, week + 3 + 0.5);
    const qint32 beforeWeek = termin(week - 1, week - 0.5);
    const qint32 afterWeek = termin(week + 7.5, week + 7.6);
    for (int i = 0; i < 5; ++i)
        termin(today - 60 - i, today - 60 - i + 0.1);

    EXPECT_EQ(settings::PatternWeekOf("no date"), 0);
    EXPECT_EQ(settings::CountOldTermine(db_, 30, week), 8);
    // Without a pattern week, inWeek is counted as well, giving 9.
    EXPECT_EQ(settings::CountOldTermine(db_, 30, 0), 9);  // no pattern week spares nothing
    // With 2 as its last argument the call still returns all 8 rows, and the recount afterwards
    // finds none left.
    EXPECT_EQ(settings::DeleteOldTermine(db_, 30, week, 2), 8);
    for (const auto& [id, kept] : {std::pair{ended40, false},
                                   {ended10, true},
                                   {before2005, true},
                                   {inWeek, true},
                                   {beforeWeek, false},
                                   {afterWeek, false}})
        EXPECT_EQ(exists("Termine", id), kept) << id;
    EXPECT_EQ(settings::CountOldTermine(db_, 30, week), 0);
}

TEST_F(DataCleanupsTest, NamesakesAreMergedWithTheirAppointmentsAndDocumentation) {
    // The Meier pair differs in the case of the first name and in the phone's punctuation but not
    // its digits, so it is one person. The Kurz pair's digits differ, so it stays two. The three
    // Lang rows have no phone; their differing or missing streets do not keep them apart.
    const qint32 anna1 = person("Meier", "Anna", "(030) 123");
    const qint32 anna2 = person("Meier", "ANNA", "030 123");
    const qint32 otto1 = person("Kurz", "Otto", "0171 1");
    const qint32 otto2 = person("Kurz", "Otto", "0171 2");  // digits differ: two persons
    const qint32 a = person("Lang", "Eva", vb::Variant::null(), "Hauptweg 1");
    const qint32 b = person("Lang", "Eva", vb::Variant::null(), "Nebenweg 2");
    const qint32 c = person("Lang", "Eva", vb::Variant::null());
    const qint32 lone = person("Solo", "Sam", "1");
    // Each row of the two merged groups gets one appointment and one document. The survivors'
    // counts (2 for anna2, 3 for c) show that every row moved over.
    for (qint32 p : {anna1, anna2, a, b, c}) {
        termin(45000, 45000.1, p);
        document(p);
    }

    const settings::PersonMergeResult result = settings::MergePersonDuplicates(db_);
    // Seven rows have a namesake (two Meier, two Kurz, three Lang); lone is not examined. The
    // three removed are anna1, a and b.
    EXPECT_EQ(result.examined, 7);
    EXPECT_EQ(result.removed, 3);
    for (const auto& [id, kept] : {std::pair{anna1, false},
                                   {anna2, true},
                                   {otto1, true},
                                   {otto2, true},
                                   {a, false},
                                   {b, false},
                                   {c, true},
                                   {lone, true}})
        EXPECT_EQ(exists("Patienten", id), kept) << id;
    for (const auto& [id, rows] : {std::pair{anna2, 2}, {c, 3}}) {
        EXPECT_EQ(count("SELECT Count(*) AS n FROM Termine WHERE Patient_Id = ?",
                        {vb::Variant::fromLong(id)}),
                  rows);
        EXPECT_EQ(count("SELECT Count(*) AS n FROM tbl_treatment_documentation WHERE "
                        "trd_customer_id = ?",
                        {vb::Variant::fromLong(id)}),
                  rows);
    }
    // The remaining person keeps its own Null street; a second run finds nothing to merge.
    EXPECT_TRUE(db_.openRecordset("SELECT Strasse FROM Patienten WHERE Kennummer = ?",
                                  db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(c)})
                    .value("Strasse")
                    .isNull());
    EXPECT_EQ(settings::MergePersonDuplicates(db_).removed, 0);
}

// A person that an earlier version stored with a letter of its names decomposed ("o" and
// U+0308) is the same person as its composed twin, and the two are merged; a decomposed name
// without a twin, or with one of other letters, is left alone.
TEST_F(DataCleanupsTest, ComposedAndDecomposedNamesAreTheSame) {
    // A decomposed name merges with its composed twin. "Schon" has a plain o and stays apart. A
    // decomposed name with no twin stays as well. Two decomposed names that differ only in case
    // also merge with each other. That makes 4 examined and 2 removed.
    const qint32 decomposed =
        person(QStringLiteral("Scho\u0308n"), QStringLiteral("Jo\u0308rg"), vb::Variant::null());
    const qint32 composed = person(QStringLiteral("Schön"), QStringLiteral("Jörg"), "0221 1");
    const qint32 alone =
        person(QStringLiteral("Mu\u0308ller"), QStringLiteral("Eva"), vb::Variant::null());
    const qint32 other =
        person(QStringLiteral("Schon"), QStringLiteral("Jörg"), vb::Variant::null());
    const qint32 decomposedTwin =
        person(QStringLiteral("Bo\u0308hm"), QStringLiteral("Ute"), vb::Variant::null());
    const qint32 decomposedTwin2 =
        person(QStringLiteral("BO\u0308HM"), QStringLiteral("ute"), vb::Variant::null());
    // Only the decomposed row has an appointment and a document, so the composed survivor's single
    // one of each shows that they moved.
    termin(45000, 45000.1, decomposed);
    document(decomposed);

    const settings::PersonMergeResult result = settings::MergePersonDuplicates(db_);
    EXPECT_EQ(result.examined, 4);
    EXPECT_EQ(result.removed, 2);
    for (const auto& [id, kept] : {std::pair{decomposed, false},
                                   {composed, true},
                                   {alone, true},
                                   {other, true},
                                   {decomposedTwin, false},
                                   {decomposedTwin2, true}})
        EXPECT_EQ(exists("Patienten", id), kept) << id;
    EXPECT_EQ(count("SELECT Count(*) AS n FROM Termine WHERE Patient_Id = ?",
                    {vb::Variant::fromLong(composed)}),
              1);
    EXPECT_EQ(count("SELECT Count(*) AS n FROM tbl_treatment_documentation WHERE "
                    "trd_customer_id = ?",
                    {vb::Variant::fromLong(composed)}),
              1);
    // A second run removes nothing, as in the test before.
    EXPECT_EQ(settings::MergePersonDuplicates(db_).removed, 0);
}

TEST_F(DataCleanupsTest, EachPairIsMergedAsItIsStoredWhenItsTurnComes) {
    // The pairs in the merge's order: Kurz, Lang, Meier.
    const qint32 otto1 = person("Kurz", "Otto", vb::Variant::null());
    const qint32 otto2 = person("Kurz", "Otto", vb::Variant::null());
    const qint32 eva1 = person("Lang", "Eva", vb::Variant::null());
    const qint32 eva2 = person("Lang", "Eva", vb::Variant::null());
    const qint32 anna1 = person("Meier", "Anna", vb::Variant::null(), "Altweg 1");
    const qint32 anna2 = person("Meier", "Anna", vb::Variant::null());
    // While the first pair is merged, another hand renames Eva 1 and gives Anna 2 a street:
    // edits made after the list of namesakes was read.
    const QByteArray trigger =
        QStringLiteral(
            "CREATE TEMP TRIGGER meanwhile AFTER DELETE ON main.Patienten "
            "WHEN OLD.Kennummer = %1 BEGIN "
            "UPDATE Patienten SET Vorname = 'Evelyn' WHERE Kennummer = %2; "
            "UPDATE Patienten SET Strasse = 'Neuweg 3' WHERE Kennummer = %3; "
            "END;")
            .arg(otto1)
            .arg(eva1)
            .arg(anna2)
            .toUtf8();
    // The SQL runs straight on this connection's SQLite handle. A TEMP trigger belongs to that one
    // connection, so it fires only for deletes the merge makes through db_.
    ASSERT_EQ(sqlite3_exec(db::connectionOf(db_).handle(), trigger.constData(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);

    const settings::PersonMergeResult result = settings::MergePersonDuplicates(db_);
    EXPECT_EQ(result.removed, 2);
    for (const auto& [id, kept] : {std::pair{otto1, false},
                                   {otto2, true},
                                   {eva1, true},
                                   {eva2, true},
                                   {anna1, false},
                                   {anna2, true}})
        EXPECT_EQ(exists("Patienten", id), kept) << id;
    EXPECT_EQ(
        vb::CStr(db_.openRecordset("SELECT Strasse FROM Patienten WHERE Kennummer = ?",
                                   db::RecordsetType::ForwardOnly, {vb::Variant::fromLong(anna2)})
                     .value("Strasse")),
        "Neuweg 3");
}

// Only the person with neither an appointment nor a document is deleted. An appointment whose
// Anwesend is 254 still keeps its person.
TEST_F(DataCleanupsTest, UnusedPersonsAreThoseNoAppointmentOrDocumentationNames) {
    const qint32 unused = person("Ohne", "Termin", vb::Variant::null());
    const qint32 booked = person("Mit", "Termin", vb::Variant::null());
    const qint32 purged = person("Mit", "Gelöschtem", vb::Variant::null());
    const qint32 documented = person("Mit", "Befund", vb::Variant::null());
    termin(45000, 45000.1, booked);
    db_.execute(
        "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Anwesend) VALUES "
        "(45000, 45000.1, ?, 254)",
        {vb::Variant::fromLong(purged)});
    document(documented);
    EXPECT_EQ(settings::DeleteUnusedPersons(db_), 1);
    for (const auto& [id, kept] :
         {std::pair{unused, false}, {booked, true}, {purged, true}, {documented, true}})
        EXPECT_EQ(exists("Patienten", id), kept) << id;
}

}  // namespace

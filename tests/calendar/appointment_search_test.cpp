/*
 * Tests how AppointmentSearchCondition turns typed text into a where clause with ? placeholders
 * and a matching list of parameters. The parameterised suite compares the clause and the
 * parameters exactly for each kind of text. It sets the global gPatsDisabled for each case, and
 * TearDown clears it again. The database suite runs the same conditions against a
 * ReferenceDatabase that joins Termine to Patienten, and checks which appointment ids each text
 * finds.
 */
#include "calendar/appointment_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/program_preferences.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "support/refdata_fixture.h"

namespace {

// persDisabled is copied into core::gPatsDisabled; where and params are the exact clause and bound
// values expected.
struct SearchCase {
    const char* name;
    const char* typed;
    bool persDisabled;
    const char* where;
    QList<vb::Variant> params;
};

class AppointmentSearchTest : public ::testing::TestWithParam<SearchCase> {
  protected:
    // gPatsDisabled is global, so it is cleared to keep a case from leaking into later tests.
    void TearDown() override { core::gPatsDisabled = false; }
};

TEST_P(AppointmentSearchTest, TypedTextOnlyEverBecomesBoundValues) {
    const SearchCase& c = GetParam();
    core::gPatsDisabled = c.persDisabled;
    const core::SqlCondition condition =
        calendar::AppointmentSearchCondition(QString::fromUtf8(c.typed));
    EXPECT_EQ(condition.where, QString::fromUtf8(c.where));
    EXPECT_EQ(condition.params, c.params);
}

// The cases show that blank text gives an empty clause with no parameters, that a number adds
// PatId as the double 4711.0, that a typed '*' adds Patienten.Info, that a comma splits surname
// from first name, and that quotes only ever end up inside parameters.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppointmentSearchTest,
    ::testing::Values(
        SearchCase{"empty", "   ", false, "", {}},
        SearchCase{"surname with a quote",
                   " O'Brien ",
                   false,
                   "Patienten.Nachname LIKE ? OR Patienten.Firma LIKE ? OR "
                   "Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
                   {QStringLiteral("O'Brien*"), QStringLiteral("O'Brien*"),
                    QStringLiteral("O'Brien"), QStringLiteral("*O'Brien*")}},
        SearchCase{"number",
                   "4711",
                   false,
                   "Patienten.PatId = ? OR Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
                   {4711.0, QStringLiteral("4711"), QStringLiteral("*4711*")}},
        SearchCase{
            "wildcard",
            "Mu*",
            false,
            "Patienten.Nachname LIKE ? OR Patienten.Firma LIKE ? OR Patienten.Info LIKE ? OR "
            "Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
            {QStringLiteral("Mu**"), QStringLiteral("Mu**"), QStringLiteral("*Mu**"),
             QStringLiteral("Mu*"), QStringLiteral("*Mu**")}},
        SearchCase{"free-text names",
                   "Anna",
                   true,
                   "Termine.Name LIKE ? OR Patienten.adr_account_nr = ? OR Termine.Info LIKE ?",
                   {QStringLiteral("*Anna*"), QStringLiteral("Anna"), QStringLiteral("*Anna*")}},
        SearchCase{"surname and first name",
                   "Muster , Erika",
                   false,
                   "Patienten.Nachname LIKE ? AND Patienten.Vorname LIKE ?",
                   {QStringLiteral("Muster*"), QStringLiteral("Erika*")}},
        SearchCase{
            "names with a wildcard",
            "M*,E') OR 1=1 --",
            false,
            "(Patienten.Nachname LIKE ? AND Patienten.Vorname LIKE ?) OR Patienten.Info LIKE ? "
            "OR Termine.Info LIKE ?",
            {QStringLiteral("M**"), QStringLiteral("E') OR 1=1 --*"),
             QStringLiteral("*M*,E') OR 1=1 --*"), QStringLiteral("*M*,E') OR 1=1 --*")}},
        SearchCase{"free-text name parts",
                   "Anna,Berg",
                   true,
                   "Termine.Name LIKE ? AND Termine.Name LIKE ?",
                   {QStringLiteral("*Anna*"), QStringLiteral("*Berg*")}}),
    [](const ::testing::TestParamInfo<SearchCase>& info) {
        // Test names come from the case name with every non-alphanumeric character turned into
        // '_', for example "surname with a quote" becomes "surname_with_a_quote".
        std::string name = info.param.name;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

// The same searches on a database: which appointments each typed text finds.
class AppointmentSearchDatabaseTest : public ::testing::Test {
  protected:
    // Person 10 carries PatId 4711 and person 13 carries the note "Mu* member"; appointments 5 and
    // 6 have no person, only free-text names and notes.
    void SetUp() override {
        person(10, "Muster", "Erika", 4711);
        person(11, "Muster", "Erich", 0);
        person(12, "O'Brien", "Sean", 0);
        person(13, "Mueller", "Hans", 0, "Mu* member");
        appointment(1, 10);
        appointment(2, 11);
        appointment(3, 12);
        appointment(4, 13);
        appointment(5, 0, "calls O'Brien back", "Anna Berg");
        appointment(6, 0, "ticket 4711", "Bernd Anna");
    }
    void TearDown() override { core::gPatsDisabled = false; }

    void person(int id, const char* surname, const char* first, int patId, const char* info = "") {
        data.row("Patienten", {{"Kennummer", id},
                               {"Nachname", surname},
                               {"Vorname", first},
                               {"PatId", patId},
                               {"Info", info}});
    }
    void appointment(int id, int person, const char* info = "", const char* name = "") {
        data.row("Termine", {{"Kennummer", id},
                             {"Patient_Id", person},
                             {"Info", info},
                             {"Name", name},
                             {"Datum_Beginn", vb::Variant::fromDate(46092.375)},
                             {"Datum_Ende", vb::Variant::fromDate(46092.4)}});
    }
    // The LEFT JOIN keeps appointments whose Patient_Id matches no person, so the free-text names
    // and the notes of appointments 5 and 6 can be found.
    QList<int> found(const char* typed) {
        const core::SqlCondition condition =
            calendar::AppointmentSearchCondition(QString::fromUtf8(typed));
        db::Recordset rs = data.database().openRecordset(
            "SELECT Termine.Kennummer AS id FROM Termine LEFT JOIN Patienten ON "
            "Termine.Patient_Id = Patienten.Kennummer WHERE " +
                condition.where + " ORDER BY Termine.Kennummer",
            db::RecordsetType::Snapshot, condition.params);
        QList<int> ids;
        for (; !rs.eof(); rs.moveNext())
            ids << int(rs.value("id").toDouble());
        return ids;
    }

    ReferenceDatabase data;
};

TEST_F(AppointmentSearchDatabaseTest, EachKindOfTypedTextFindsItsAppointments) {
    struct Case {
        const char* typed;
        bool personsOff;
        QList<int> ids;
    };
    // "4711" finds appointment 1 through PatId and appointment 6 through its note; the injection
    // text finds nothing, because it is matched only as a bound value.
    const QList<Case> cases = {
        {"Muster, Erika", false, {1}},  // surname and first name from their start
        {"muster", false, {1, 2}},      // without regard to case
        {"O'Brien", false, {3, 5}},     // the quote is a character like any other
        {"Mu*", false, {1, 2, 4}},      // a wildcard of its own
        {"4711", false, {1, 6}},        // the external person number, and notes
        {"Anna", true, {5, 6}},         // persons switched off: the free-text names
        {"Anna,Berg", true, {5}},      {"x') OR 1=1 --", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        core::gPatsDisabled = c.personsOff;
        EXPECT_EQ(found(c.typed), c.ids);
    }
}

}  // namespace

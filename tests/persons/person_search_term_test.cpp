/*
 * Checks persons::PersonSearchCondition against six stored persons. SetUp adds them. found() runs
 * the condition's WHERE text and parameters on Patienten and collects the Kennummer values. The
 * table test then compares those id sets case by case. The expected sets rely on the persons
 * getting ids 1 to 6 in the order SetUp adds them.
 */
#include "persons/person_search_term.h"

#include <QSet>

#include "person_fixture.h"

namespace {

// Persons: 1 Müller Hans, 2 Mueller Eva, 3 O'Neil Sean (category 3), 4 Meier Max
// (phone 0711 555, PatId 711, born 12.05.1970, category 3), 5 Schmidt (company
// "Bäckerei 50% Rabatt", street "Marktplatz 1"), 6 Mayer Anna (account "0711").
class PersonSearchTermTest : public PersonDataTest {
  protected:
    // The order of the addPerson calls fixes the ids that the cases expect, so a person inserted
    // in between shifts every later expectation.
    void SetUp() override {
        PersonDataTest::SetUp();
        addPerson({{"Nachname", "Müller"}, {"Vorname", "Hans"}});
        addPerson({{"Nachname", "Mueller"}, {"Vorname", "Eva"}});
        addPerson({{"Nachname", "O'Neil"}, {"Vorname", "Sean"}, {"adr_category_id", 3}});
        addPerson({{"Nachname", "Meier"},
                   {"Vorname", "Max"},
                   {"Telefon", "0711 555"},
                   {"PatId", 711},
                   {"Geburtsdatum", date(1970, 5, 12)},
                   {"adr_category_id", 3}});
        addPerson({{"Nachname", "Schmidt"},
                   {"Firma", "Bäckerei 50% Rabatt"},
                   {"Strasse", "Marktplatz 1"}});
        addPerson({{"Nachname", "Mayer"}, {"Vorname", "Anna"}, {"adr_account_nr", "0711"}});
    }

    // Returns a set, so the order of the hits does not matter. The condition's where text goes
    // after "WHERE " and its params are bound to its placeholders, so the two must always travel
    // together.
    QSet<int> found(const QString& term, bool surnameOnly = false,
                    int category = persons::kNoCategory) {
        const core::SqlCondition condition =
            persons::PersonSearchCondition(term, surnameOnly, category);
        QSet<int> ids;
        db::Recordset rs = db().openRecordset(
            QStringLiteral("SELECT Kennummer FROM Patienten WHERE ") + condition.where,
            db::RecordsetType::ForwardOnly, condition.params);
        for (; !rs.eof(); rs.moveNext())
            ids.insert(static_cast<int>(rs.value(QStringLiteral("Kennummer")).toDouble()));
        return ids;
    }
};

TEST_F(PersonSearchTermTest, FindsByNamePartsNumbersDatesAndCategories) {
    struct Case {
        const char* term;
        bool surnameOnly;
        int category;
        QSet<int> ids;
    };
    // Each case gives a term, the surname-only flag, a category filter and the expected ids.
    // Category 3 keeps only persons of that category and -3 leaves them out, so the surnames under
    // "M" ({1, 2, 4, 6}) become {4} and {1, 2, 6}.
    const QList<Case> cases = {
        {"müller", false, persons::kNoCategory, {1, 2}},  // either umlaut spelling
        {"Mueller, E", false, persons::kNoCategory, {2}},
        {"Müller, *n", false, persons::kNoCategory, {1}},  // a "*" after the comma stays
        {"O'Neil", false, persons::kNoCategory, {3}},
        {"o'", false, persons::kNoCategory, {3}},
        {"M?ier", false, persons::kNoCategory, {4}},  // typed wildcards keep working
        {"i 50%", false, persons::kNoCategory, {5}},  // "%" is no wildcard of ours
        {"Markt", false, persons::kNoCategory, {5}},
        {"Markt", true, persons::kNoCategory, {}},  // a register letter: surnames only
        {"M", true, persons::kNoCategory, {1, 2, 4, 6}},
        {"M", true, 3, {4}},
        {"M", true, -3, {1, 2, 6}},
        {"0711", false, persons::kNoCategory, {4, 6}},  // phone, account number, PatId 711
        {"711", false, persons::kNoCategory, {4}},
        {"12.05.1970", false, persons::kNoCategory, {4}},
        {"7x' OR 1=1", false, persons::kNoCategory, {}},  // no number compare for such a term
        {"   ", false, persons::kNoCategory, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        // A blank term gives an empty condition, and found() cannot run that because "WHERE "
        // would stand alone, so these cases check isEmpty instead.
        if (QString::fromUtf8(c.term).trimmed().isEmpty()) {
            EXPECT_TRUE(
                persons::PersonSearchCondition(c.term, false, persons::kNoCategory).isEmpty());
            continue;
        }
        EXPECT_EQ(found(QString::fromUtf8(c.term), c.surnameOnly, c.category), c.ids);
    }
}

TEST_F(PersonSearchTermTest, AStarListsEveryPersonWithAName) {
    // Six is the number of persons SetUp adds, so adding a person there changes this count.
    EXPECT_EQ(found(QStringLiteral("*")).size(), 6);
}

}  // namespace

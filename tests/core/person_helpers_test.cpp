/*
 * Runs the person helpers against a real database file opened as gDB: address blocks and name
 * lines from GetAdresse, display names, search and exact-name conditions, sex guesses, birthday
 * conditions, the control program's argument and the deletion of empty persons. Each SqlCondition
 * that a helper hands back is run again through CountRecords, so the condition itself is checked
 * and not only the count the helper reports. The fixture resets the connection, the helper state,
 * the language, the salutation flag and the clock before and after each test, so no test sees
 * another's settings. The pure name functions (umlaut spelling, capitalization, DOS umlauts) need
 * no database and run outside the fixture.
 */
#include "core/person_helpers.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QTemporaryDir>
#include <optional>
#include <utility>

#include "core/database_schema.h"
#include "core/db_connection.h"
#include "core/program_preferences.h"
#include "core/query_helpers.h"
#include "core/texts.h"
#include "platform/vb/clock.h"

namespace {

using Values = QList<std::pair<QString, vb::Variant>>;

// Dates are stored as OLE date values wrapped in a Variant, as the birth date column expects.
vb::Variant date(int y, int m, int d) {
    return vb::Variant::fromDate(vb::toOleDate(QDate(y, m, d)));
}

// gDB open on a database of the current schema, with the interface in German unless a
// test switches it.
class PersonHelpersTest : public ::testing::Test {
  protected:
    // Both resets come first so that a connection or helper state left over from an earlier test
    // cannot reach this one.
    void SetUp() override {
        core::ResetDbConnectionState();
        core::resetPersonHelpers();
        const QString path = folder_.filePath(QStringLiteral("vesk.mdb"));
        db::Database::create(path);
        {
            db::Database database;
            database.open(path);
            core::createDatabaseSchema(database);
        }
        ASSERT_TRUE(core::gDB_Open(path, true));
        // Kennummer 1 is the dummy person of every installation.
        ASSERT_EQ(person({{"Firma", "Dummy"}}), 1);
        useLanguage("DE");
        core::gAnrede_im_Tagesplan = false;
    }
    // Undoes every global that a test may change: connection, helpers, salutation flag, language,
    // texts and clock.
    void TearDown() override {
        core::ResetDbConnectionState();
        core::resetPersonHelpers();
        core::gAnrede_im_Tagesplan = false;
        core::setTextLanguage(QString());
        core::resetTexts();
        vb::resetClock();
    }

    static void useLanguage(const char* code) {
        core::setTextLanguage(QString::fromLatin1(code));
        core::InitGlobalTexts();
    }

    // Adds a person and gives its Kennummer.
    qint32 person(const Values& values) {
        // Builds one bracketed column and one ? per value, in the given order, so the parameters
        // line up; for example {{"Firma", "Dummy"}} gives INSERT INTO Patienten ([Firma]) VALUES
        // (?).
        QStringList columns;
        QStringList marks;
        QList<vb::Variant> params;
        for (const auto& [column, value] : values) {
            columns << QLatin1Char('[') + column + QLatin1Char(']');
            marks << QStringLiteral("?");
            params << value;
        }
        core::gDB.execute(QStringLiteral("INSERT INTO Patienten (%1) VALUES (%2)")
                              .arg(columns.join(", "), marks.join(", ")),
                          params);
        // The new row's Kennummer is taken as the largest one in the table, and the value is read
        // as a double and then narrowed.
        return static_cast<qint32>(core::gDB
                                       .openRecordset("SELECT Max(Kennummer) AS id FROM Patienten",
                                                      db::RecordsetType::ForwardOnly)
                                       .value("id")
                                       .toDouble());
    }

    // Runs a condition's WHERE text with its own parameters, so the count is the one a caller of
    // the helper would get.
    qint32 count(const core::SqlCondition& condition) {
        return core::CountRecords("Patienten", condition.where, condition.params);
    }

    QTemporaryDir folder_;
};

// Mode 0 gives the address block, which is also stored in rec.AddressBlock; mode 3 gives the name
// line. "D" gives no country line and an empty Land, while "Schweiz" puts "CH - " before the
// postcode and adds the country in capitals. "USA" gets no prefix but is still written in
// capitals.
TEST_F(PersonHelpersTest, AddressBlockAndNameLineInGerman) {
    struct Case {
        const char* name;
        Values values;
        int mode;
        QString result;
        QString nameLine;
        QString plz;
        QString land;
    };
    const Case cases[] = {
        {"man in Germany",
         {{"Nachname", "Müller"},
          {"Vorname", "Hans"},
          {"Geschlecht", 0},
          {"Strasse", "Hauptstr. 1"},
          {"PLZ", "10115"},
          {"Ort", "Berlin"},
          {"Land", "D"}},
         0,
         "Herrn\r\nHans Müller \r\nHauptstr. 1\r\n10115 Berlin",
         "Müller, Hans",
         "10115",
         ""},
        {"woman at a Swiss company",
         {{"Nachname", "Meier"},
          {"Vorname", "Anna"},
          {"Geschlecht", 1},
          {"Firma", "ACME AG"},
          {"Strasse", "Seestr. 4"},
          {"PLZ", "8000"},
          {"Ort", "Zürich"},
          {"Land", "Schweiz"}},
         0,
         "ACME AG\r\nz. Hd. Frau Anna Meier \r\nSeestr. 4\r\nCH - 8000 Zürich\r\nSCHWEIZ",
         "ACME AG, Meier, Anna",
         "CH - 8000",
         "SCHWEIZ"},
        {"address without name and company",
         {{"Geschlecht", 0}, {"Strasse", "Weg 2"}, {"PLZ", "50667"}, {"Ort", "Köln"}},
         0,
         "\r\nWeg 2\r\n50667 Köln",
         "",
         "50667",
         ""},
        {"company without contact person",
         {{"Firma", "Bau GmbH"},
          {"Strasse", "Ring 9"},
          {"PLZ", "1010"},
          {"Ort", "Wien"},
          {"Land", "österreich"}},
         0,
         "Bau GmbH\r\nRing 9\r\nA - 1010 Wien\r\nÖSTERREICH",
         "Bau GmbH",
         "A - 1010",
         "ÖSTERREICH"},
        {"country outside the table",
         {{"Nachname", "Smith"},
          {"Geschlecht", 3},
          {"PLZ", "10001"},
          {"Ort", "New York"},
          {"Land", "USA"}},
         0,
         "\r\nSmith \r\n\r\n10001 New York\r\nUSA",
         "Smith",
         "10001",
         "USA"},
        {"name line of a man",
         {{"Nachname", "Müller"}, {"Vorname", "Hans"}, {"Geschlecht", 0}, {"Land", "Deutschland"}},
         3,
         "Müller, Hans",
         "Müller, Hans",
         "",
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 id = person(c.values);
        core::PersonRec rec;
        EXPECT_EQ(core::GetAdresse(c.mode, rec, "Patienten", id), c.result);
        EXPECT_EQ(rec.NameLine, c.nameLine);
        EXPECT_EQ(rec.PLZ, c.plz);
        EXPECT_EQ(rec.Land, c.land);
        if (c.mode == 0) {
            EXPECT_EQ(rec.AddressBlock, c.result);
        }
    }
}

// With gAnrede_im_Tagesplan set, the name line starts with a short salutation in the chosen
// language; Geschlecht 2 gives the couple's form.
TEST_F(PersonHelpersTest, SalutationFormsFollowTheLanguage) {
    const qint32 man = person({{"Nachname", "Müller"}, {"Vorname", "Hans"}, {"Geschlecht", 0}});
    const qint32 couple = person({{"Nachname", "Meier"}, {"Vorname", "Hans"}, {"Geschlecht", 2}});
    core::gAnrede_im_Tagesplan = true;
    struct Case {
        const char* language;
        QString manBlock;
        QString manName;
        QString coupleLine;
    };
    const Case cases[] = {
        {"DE", "Herrn\r\nHans Müller \r\n", "Hr. Müller, Hans", "H&F. Meier, Hans"},
        {"EN", "Mr.\r\nHans Müller \r\n", "Mr. Müller, Hans", "Mr. & Ms. Meier, Hans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        core::PersonRec rec;
        EXPECT_EQ(core::GetAdresse(0, rec, "Patienten", man), c.manBlock);
        EXPECT_EQ(rec.NameLine, c.manName);
        EXPECT_EQ(core::GetPatName(man), c.manName);
        EXPECT_EQ(core::GetAdresse(3, rec, "Patienten", couple), c.coupleLine);
        // The display name gives a couple no short form.
        EXPECT_EQ(core::GetPatName(couple), "Meier, Hans");
    }
}

// Geschlecht is not written for this person, and the record then holds 255.
TEST_F(PersonHelpersTest, GetAdresseWithoutPersonKeepsOrClearsTheRecord) {
    const qint32 id = person({{"Nachname", "Adler"},
                              {"Vorname", "Eva"},
                              {"PatId", 77},
                              {"Geburtsdatum", date(1970, 5, 4)},
                              {"eMail", "eva@example.org"}});
    core::PersonRec rec;
    core::GetAdresse(0, rec, "Patienten", id);
    EXPECT_EQ(rec.PatId, 77);
    EXPECT_EQ(rec.Geburtsdatum, vb::toOleDate(QDate(1970, 5, 4)));
    EXPECT_EQ(rec.eMail, "eva@example.org");
    EXPECT_EQ(rec.Geschlecht, 255);

    // Unknown person: the record stays as it was.
    EXPECT_EQ(core::GetAdresse(0, rec, "Patienten", id + 100), "Person not found in database");
    EXPECT_EQ(rec.Nachname, "Adler");
    // No person: the record is emptied.
    EXPECT_EQ(core::GetAdresse(3, rec, "Patienten", -1), core::LoadText(309));
    EXPECT_TRUE(rec.Nachname.isEmpty());
    EXPECT_EQ(rec.PatId, 0);
    EXPECT_EQ(rec.Geburtsdatum, 0);
    // Without a database: "", record unchanged.
    core::GetAdresse(0, rec, "Patienten", id);
    core::ResetDbConnectionState();
    EXPECT_EQ(core::GetAdresse(0, rec, "Patienten", id), "");
    EXPECT_EQ(rec.Nachname, "Adler");
    EXPECT_EQ(core::GetPatName(id), "");
}

// A name is trimmed and the company comes first. A first name alone keeps the leading ", ", and a
// surname of blanks leaves the company standing alone.
TEST_F(PersonHelpersTest, DisplayNames) {
    core::setPersonTermSource([] { return QStringLiteral("Kunde"); });
    struct Case {
        const char* name;
        Values values;
        QString shown;
    };
    const Case cases[] = {
        {"names are trimmed", {{"Nachname", " Adler "}, {"Vorname", " Eva"}}, "Adler, Eva"},
        {"first name only", {{"Vorname", "Eva"}}, ", Eva"},
        {"company and name", {{"Nachname", "Adler"}, {"Firma", "ACME"}}, "ACME, Adler"},
        {"company alone", {{"Firma", "ACME"}, {"Nachname", "  "}}, "ACME"},
        {"nothing", {{"Strasse", "Weg 1"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::GetPatName(person(c.values)), c.shown);
    }
    // An id that finds no row gives an empty name.
    EXPECT_EQ(core::GetPatName(99999), "");
    core::ResetDbConnectionState();
    // The dummy person needs no database.
    EXPECT_EQ(core::GetPatName(1), "[[Kunde]]");
}

// Seven rows in all: the dummy person and the six added here. "Müller" also finds "Mueller", and
// "MÜLL" with "Han" matches by prefix and ignores case. A free text of "vip" or "*vip*" finds the
// Info row even when no surname matches "Zander".
TEST_F(PersonHelpersTest, SearchConditionsFindTypedNames) {
    person({{"Nachname", "Müller"}, {"Vorname", "Hans"}});
    person({{"Nachname", "Mueller"}, {"Vorname", "Hanna"}});
    person({{"Nachname", "O'Brien"}, {"Vorname", "Seán"}});
    person({{"Nachname", "Schön"}, {"Vorname", "Eva"}});
    person({{"Nachname", "Schoen"}, {"Vorname", "Emma"}, {"Info", "VIP customer"}});
    person({{"Vorname", "Nobody"}});
    struct Case {
        const char* nachname;
        const char* vorname;
        const char* freeText;
        int found;
    };
    const Case cases[] = {
        {"Müller", "", "", 2},      {"mueller", "hans", "", 1}, {"MÜLL", "Han", "", 2},
        {"O'Brien", "", "", 1},     {"o'b", "seá", "", 1},      {"schö", "", "", 2},
        {"Schoen", "Eva", "", 1},   {"", "Eva", "", 5},         {"Zander", "", "vip", 1},
        {"Zander", "", "*vip*", 1}, {"Zander", "", "", 0},      {"'; DROP", "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nachname) + "/" + c.vorname + "/" + c.freeText);
        core::SqlCondition where;
        EXPECT_EQ(core::BuildPatSearchWhere(c.nachname, c.vorname, c.freeText, where), c.found);
        // The condition as handed on finds the same persons.
        EXPECT_EQ(count(where), c.found);
    }
    // The quote in "'; DROP" is taken as part of a name: nothing matches, and the table still
    // holds all seven rows afterwards.
    EXPECT_EQ(core::CountRecords("Patienten"), 7);
}

// The count ignores case and blanks around the names, but it matches whole names only, so "Hansi"
// finds nothing. A blank surname or first name returns 0 and leaves the condition as it was, so
// the last column checks that "unchanged" survived. A name typed composed or decomposed finds both
// stored forms.
TEST_F(PersonHelpersTest, ExactNameCount) {
    person({{"Nachname", "O'Brien"}, {"Vorname", "Seán"}});
    person({{"Nachname", "Müller"}, {"Vorname", "Hans"}});
    person({{"Nachname", "Müller"}, {"Vorname", "Hans"}});
    person({{"Nachname", "Scho\u0308n"}, {"Vorname", "Jo\u0308rg"}});  // stored decomposed
    person({{"Nachname", "Sch\u00f6n"}, {"Vorname", "J\u00f6rg"}});
    struct Case {
        const char* nachname;
        const char* vorname;
        int found;
        bool whereSet;
    };
    const Case cases[] = {
        {"O'Brien", "Seán", 1, true},
        {" müller ", "HANS", 2, true},
        {"Müller", "Hansi", 0, true},
        {"Müller", "  ", 0, false},
        {"", "Hans", 0, false},
        // Both forms, whichever was typed.
        {"Sch\u00f6n", "J\u00f6rg", 2, true},
        {"Scho\u0308n", "Jo\u0308rg", 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nachname) + "/" + c.vorname);
        core::SqlCondition where{QStringLiteral("unchanged"), {}};
        EXPECT_EQ(core::CountPatByName(c.nachname, c.vorname, where), c.found);
        EXPECT_EQ(where.where != "unchanged", c.whereSet);
        if (c.whereSet) {
            EXPECT_EQ(count(where), c.found);
        }
    }
}

// A first name already stored decides the guess; for Andrea, stored with codes 3 and 0, the
// expected guess is 0. Kim is stored as 3 and gives 3, and Sascha, stored without a sex, also
// gives 3. Names not stored here, such as Marco, Maria or Jens, get the codes listed. An empty or
// blank name gives 0, and "Jörg" matches the decomposed row.
TEST_F(PersonHelpersTest, GuessesSexFromStoredPersonsOrTheLastLetter) {
    person({{"Vorname", "Kim"}, {"Geschlecht", 3}});
    person({{"Vorname", "Andrea"}, {"Geschlecht", 3}});
    person({{"Vorname", "Andrea"}, {"Geschlecht", 0}});
    person({{"Vorname", "Sascha"}, {"Geschlecht", vb::Variant::null()}});
    person({{"Vorname", "Jo\u0308rg"}, {"Geschlecht", 0}});  // stored decomposed
    struct Case {
        const char* vorname;
        int code;
    };
    const Case cases[] = {
        {"Marco", 0},    {"Heinz", 0}, {"Jens", 3}, {"Maria", 1},
        {"Giovanni", 1}, {"MARIA", 3}, {"Kim", 3},  {" Andrea ", 0},
        {"Sascha", 3},   {"", 0},      {"   ", 0},  {"J\u00f6rg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vorname);
        EXPECT_EQ(core::GuessGeschlecht(c.vorname), c.code);
    }
    // Without a connection the guess still gives 0 for "Marco".
    core::ResetDbConnectionState();
    EXPECT_EQ(core::GuessGeschlecht("Marco"), 0);
}

// Results are in lower case, so "Meier", which has nothing to swap, only loses its capital.
TEST(PersonNames, SwapUmlautSpelling) {
    const std::pair<const char*, const char*> cases[] = {
        {"Müller", "mueller"},
        {"Mueller", "müller"},
        {"Schön-Mueller", "schoen-müller"},
        {"Jäger-Baehr", "jaeger-baehr"},
        {"Böhm-Böhm", "boehm-böhm"},
        {"Meier", "meier"},
        {"AEOEUE", "äöü"},
        {"", ""},
    };
    for (const auto& [name, swapped] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(core::SwapUmlautSpelling(name), swapped);
    }
}

// With afterPrefix set, a lower-case particle such as "von der", "van" or "v." stays as it is and
// the next word gets its capital. A text that already starts with a capital is left alone, and
// without the flag only the first letter is raised. The inner capital of "mcDonald" is kept.
TEST(PersonNames, CapitalizeName) {
    struct Case {
        const char* text;
        bool afterPrefix;
        const char* result;
    };
    const Case cases[] = {
        {"müller", false, "Müller"},
        {"von der heide", true, "von der Heide"},
        {"v.stein", true, "v.Stein"},
        {"van gogh", true, "van Gogh"},
        {"Von der heide", true, "Von der heide"},
        {"von der heide", false, "Von der heide"},
        {"von ", true, "von "},
        {"mcDonald", false, "McDonald"},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(core::CapitalizeName(c.text, c.afterPrefix), c.result);
    }
}

// Text that is already correct, and empty text, must come back unchanged.
TEST(PersonNames, ConvertDosUmlauts) {
    const std::pair<QString, QString> cases[] = {
        {QString::fromUtf8("M\u0081ller"), "Müller"},
        {QString::fromUtf8("Gr\u201E\u00E1e"), "Gräße"},
        {QString::fromUtf8("\u017D\u2122\u0161\u201D"), "ÄÖÜö"},
        {"Müller, José", "Müller, José"},
        {"", ""},
    };
    for (const auto& [text, result] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(core::ConvertDosUmlauts(text), result);
    }
}

// Ten rows: the dummy, NoDate and eight with a birth date, which is why 400 days from 1 June finds
// 8. In a year without 29 February, the 29 February birthday counts on the 28th, but not on 1
// March. A range of 2 days from 30 December reaches 1 January. Old and Evening carry a time of day
// on either side of the OLE epoch, yet both count only on 4 July, with Typo, so 4 July gives 3 and
// 5 July gives none.
TEST_F(PersonHelpersTest, BirthdaysByMonthAndDayAcrossLeapYears) {
    person({{"Nachname", "Leap"}, {"Geburtsdatum", date(1980, 2, 29)}});
    person({{"Nachname", "Feb28"}, {"Geburtsdatum", date(1985, 2, 28)}});
    person({{"Nachname", "Mar1"}, {"Geburtsdatum", date(1990, 3, 1)}});
    person({{"Nachname", "NewYearsEve"}, {"Geburtsdatum", date(1980, 12, 31)}});
    person({{"Nachname", "NewYear"}, {"Geburtsdatum", date(2001, 1, 1)}});
    person({{"Nachname", "NoDate"}});
    // Outside the usual birth years, and with a time of day on either side of 1899-12-30.
    person({{"Nachname", "Old"},
            {"Geburtsdatum", vb::Variant::fromDate(vb::toOleDate(QDate(1850, 7, 4)) - 0.75)}});
    person({{"Nachname", "Typo"}, {"Geburtsdatum", date(2130, 7, 4)}});
    person({{"Nachname", "Evening"},
            {"Geburtsdatum", vb::Variant::fromDate(vb::toOleDate(QDate(1975, 7, 4)) + 0.99)}});
    struct Case {
        QDate today;
        int days;
        int found;
    };
    const Case cases[] = {
        {QDate(2023, 2, 28), 0, 2},  // Leap and Feb28: no 29 February this year
        {QDate(2024, 2, 28), 0, 1},  // Feb28 only
        {QDate(2024, 2, 29), 0, 1},  // Leap
        {QDate(2023, 3, 1), 0, 1},   // Mar1, not Leap
        {QDate(2025, 1, 1), 0, 1},   // NewYear, not the leap year's 31 December
        {QDate(2024, 12, 31), 0, 1}, {QDate(2024, 12, 30), 2, 2},  // across the turn of the year
        {QDate(2023, 2, 27), 2, 3},  {QDate(2024, 6, 1), 0, 0},   {QDate(2024, 6, 1), 400, 8},
        {QDate(2024, 7, 4), 0, 3},   {QDate(2024, 7, 5), 0, 0},   {QDate(2024, 7, 3), 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " +" + std::to_string(c.days));
        EXPECT_EQ(count(core::BirthdayCondition(vb::toOleDate(c.today), c.days)), c.found);
    }
}

// The clock is set to each day in turn. CheckBirthdaysToday returns 0 in both cases, and it calls
// the list shower, with 0 days, only when someone has a birthday. On 1 March 2024, a leap year,
// the 29 February birthday does not count.
TEST_F(PersonHelpersTest, CheckBirthdaysTodayShowsTheListOnlyWhenSomeoneHasBirthday) {
    person({{"Nachname", "Leap"}, {"Geburtsdatum", date(1980, 2, 29)}});
    std::optional<qint16> shownFor;
    core::setBirthdayListShower([&](qint16 days) { shownFor = days; });
    const std::pair<QDate, bool> cases[] = {
        {QDate(2024, 3, 1), false},
        {QDate(2023, 2, 28), true},
    };
    for (const auto& [today, shown] : cases) {
        SCOPED_TRACE(today.toString(Qt::ISODate).toStdString());
        shownFor.reset();
        vb::setClock([today = today] { return QDateTime(today, QTime(9, 0)); });
        EXPECT_EQ(core::CheckBirthdaysToday(), 0);
        EXPECT_EQ(shownFor.has_value(), shown);
        if (shown) {
            EXPECT_EQ(*shownFor, 0);
        }
    }
}

// A PatId above zero is the argument. Zero or a negative number falls back to the account number,
// and neither value gives an empty string, as does an id that finds no row.
TEST_F(PersonHelpersTest, ControlProgramGetsTheExternalNumberOrTheAccount) {
    struct Case {
        const char* name;
        Values values;
        QString argument;
    };
    const Case cases[] = {
        {"external number", {{"PatId", 4711}, {"adr_account_nr", "K-12"}}, "4711"},
        {"no external number", {{"PatId", 0}, {"adr_account_nr", "K-12"}}, "K-12"},
        {"negative number", {{"PatId", -5}, {"adr_account_nr", "K-13"}}, "K-13"},
        {"neither", {{"PatId", vb::Variant::null()}, {"adr_account_nr", vb::Variant::null()}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::ControlProgramArgument(person(c.values)), c.argument);
    }
    EXPECT_EQ(core::ControlProgramArgument(99999), "");
}

// The person with nothing but a street is deleted, while the ones named by an appointment or by
// documentation stay. A company stays, and so does an empty-string surname, which differs from a
// surname never written.
TEST_F(PersonHelpersTest, DeleteEmptyPatientenKeepsPersonsThatAppointmentsOrDocumentationName) {
    const qint32 empty = person({{"Strasse", "Weg 1"}});
    const qint32 booked = person({{"Strasse", "Weg 2"}});
    const qint32 documented = person({{"Strasse", "Weg 3"}});
    core::gDB.execute(
        "INSERT INTO tbl_treatment_documentation (trd_customer_id, trd_text) "
        "VALUES (?, 'Befund')",
        {vb::Variant::fromLong(documented)});
    const qint32 company = person({{"Firma", "ACME"}});
    const qint32 blank = person({{"Nachname", ""}});
    core::gDB.execute("INSERT INTO Termine (Patient_Id, Datum_Beginn, Datum_Ende) VALUES (?, ?, ?)",
                      {vb::Variant::fromLong(booked), date(2024, 1, 1), date(2024, 1, 1)});
    core::DeleteEmptyPatienten();
    for (const auto& [id, kept] :
         {std::pair{empty, false}, std::pair{booked, true}, std::pair{documented, true},
          std::pair{company, true}, std::pair{blank, true}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(core::CountRecords("Patienten", "Kennummer = ?", {vb::Variant::fromLong(id)}),
                  kept ? 1 : 0);
    }
}

}  // namespace

/*
 * Checks that Jet statements differing only in their literals still give their own rows once the
 * translator shares one translated form and binds the literals at each run. The fixture fixes the
 * clock and fills two small tables, and rows() turns each result into type-tagged text so a case
 * can check both values and types. The cases run in order on one connection, so later texts reach
 * a form that an earlier one left cached. Other tests look at the translation directly, mix
 * literals with ? parameters, write rows, open dynasets and feed malformed dates and numbers into
 * a cached form.
 */
#include <sqlite3.h>

#include <QDateTime>
#include <string>
#include <vector>

#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/vb/clock.h"
#include "temp_database.h"

namespace db::testing {
namespace {

// Statements that differ only in their literals share one translation and one prepared
// statement, with the literals bound at each run: every text must still give its own rows,
// in the types it gave with the literals in the text.
class BoundLiteralsTest : public TempDatabase {
  protected:
    // The clock is fixed at 14:07:09 on 3/5/2024, so a date written without a year falls in 2024
    // unless a test sets it again. The COUNTER column numbers the inserted appointments 1 to 5 in
    // the order of rows: 4 starts at midnight on 3/5, and 5 runs from 3/4 8:00 to 3/7 8:00 with
    // Status_Id -3. The patients are 1 O'Neill and 2 Weiß.
    void SetUp() override {
        TempDatabase::SetUp();
        vb::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
        db_.execute(
            "CREATE TABLE Patienten (Kennummer COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
            "Nachname TEXT(50))");
        db_.execute(
            "CREATE TABLE Termine (Kennummer COUNTER, Datum_Beginn DATETIME, Datum_Ende DATETIME, "
            "Patient_Id LONG, Info MEMO, Status_Id SMALLINT, Price CURRENCY, Basic YESNO, "
            "CONSTRAINT PrimaryKey PRIMARY KEY (Kennummer))");
        db_.execute("CREATE INDEX Beginn ON Termine (Datum_Beginn, Datum_Ende)");
        db_.execute("INSERT INTO Patienten (Nachname) VALUES ('O''Neill')");
        db_.execute("INSERT INTO Patienten (Nachname) VALUES ('Weiß')");
        const char* rows[] = {
            "#3/5/2024 10:00#, #3/5/2024 10:30#, 1, 'first', 2, 1.5, True",
            "#3/5/2024 11:00#, #3/5/2024 11:15#, 2, 'it''s', 2, 0.1, False",
            "#3/6/2024 9:00#, #3/6/2024 9:30#, 1, 'third', 3, 25, False",
            "#3/5/2024#, #3/5/2024 23:45#, 0, 'note', 20, 0, False",
            "#3/4/2024 8:00#, #3/7/2024 8:00#, 0, 'away', -3, 0, False",
        };
        for (const char* values : rows)
            db_.execute(QStringLiteral("INSERT INTO Termine (Datum_Beginn, Datum_Ende, "
                                       "Patient_Id, Info, Status_Id, Price, Basic) VALUES (%1)")
                            .arg(QLatin1String(values)));
    }
    // Puts the real clock back so a fixed time does not reach tests run after this one.
    void TearDown() override { vb::resetClock(); }

    // The rows of a query, each value as its type's number, a colon and its text.
    std::vector<std::string> rows(const QString& jet, const QList<vb::Variant>& params = {}) {
        // A value prints as its variant type number (3 for the counter, 2 for SMALLINT, 7 for
        // dates, 8 for text in the cases below), a colon and its text. Numbers, dates among them,
        // print with 12 significant digits, so a Date shows as its day number and fraction, e.g.
        // "7:45356.46875", and a null shows nothing after the colon.
        std::vector<std::string> result;
        Recordset rs = db_.openRecordset(jet, RecordsetType::Snapshot, params);
        for (; !rs.eof(); rs.moveNext()) {
            QStringList values;
            for (int f = 0; f < rs.fieldCount(); ++f) {
                const vb::Variant v = rs.fields(f).value();
                values << QString::number(int(v.type())) + QLatin1Char(':') +
                              (v.isNull()          ? QString()
                               : v.isNumericType() ? QString::number(v.toDouble(), 'g', 12)
                                                   : v.toString());
            }
            result.push_back(values.join(QLatin1Char(' ')).toStdString());
        }
        return result;
    }
};

struct LiteralCase {
    const char* jet;
    std::vector<std::string> expected;
};

// Worked case: ">= #3/5/2024 10:30# AND < #2024-03-06#" drops row 1 (10:00) and row 4 (midnight)
// and keeps row 2 (11:00), hence "3:2". In the TOP cases, Status_Id < 10 leaves statuses 2, 2, 3
// and -3; TOP 1 by Status_Id DESC is row 3 alone, and TOP 2 adds row 2, whose Price 0.1 sorts
// before row 1's 1.5. "Datum_Beginn + 1" on row 3 (3/6 9:00) gives 45358.375, one day and 9/24
// past 45357.
TEST_F(BoundLiteralsTest, TextsThatDifferInLiteralsGiveTheirOwnRows) {
    // Each group shares a form; the cases run in order, so later ones meet a cached form.
    const LiteralCase cases[] = {
        // Dates, with and without a time, in a range and with BETWEEN.
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn >= #3/5/2024# AND Datum_Beginn < "
         "#3/6/2024# ORDER BY Kennummer",
         {"3:1", "3:2", "3:4"}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn >= #3/6/2024# AND Datum_Beginn < "
         "#3/7/2024# ORDER BY Kennummer",
         {"3:3"}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn >= #3/5/2024 10:30# AND "
         "Datum_Beginn < #2024-03-06# ORDER BY Kennummer",
         {"3:2"}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn BETWEEN #3/5/2024 10:00# AND "
         "#3/5/2024 11:00# ORDER BY Kennummer",
         {"3:1", "3:2"}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn BETWEEN #3/6/2024# AND 45358 ORDER "
         "BY Kennummer",
         {"3:3"}},
        // A date without a year is one of this year.
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn > #3/6# ORDER BY Kennummer", {"3:3"}},
        // Whole, real and negative numbers; IN lists.
        {"SELECT Kennummer FROM Termine WHERE Status_Id = 2 ORDER BY Kennummer", {"3:1", "3:2"}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id = 20 ORDER BY Kennummer", {"3:4"}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id = -3 ORDER BY Kennummer", {"3:5"}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id > -4 AND Price < 1.50 ORDER BY "
         "Kennummer",
         {"3:2", "3:4", "3:5"}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id > 2 AND Price < 1E2 ORDER BY Kennummer",
         {"3:3", "3:4"}},
        {"SELECT Kennummer FROM Termine WHERE Price = .1", {"3:2"}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id IN (3, 20) ORDER BY Kennummer",
         {"3:3", "3:4"}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id IN (2, -3) ORDER BY Kennummer",
         {"3:1", "3:2", "3:5"}},
        // Texts with quotes.
        {"SELECT Kennummer FROM Termine WHERE Info = 'it''s'", {"3:2"}},
        {"SELECT Kennummer FROM Termine WHERE Info = \"first\"", {"3:1"}},
        // Yes/No compared with numbers and True.
        {"SELECT Kennummer FROM Termine WHERE Basic = -1", {"3:1"}},
        {"SELECT Kennummer FROM Termine WHERE Basic = True", {"3:1"}},
        // Literals in the result columns keep their types: a date reads back as a Date.
        {"SELECT #3/5/2024#, 7, 2.5 FROM Termine WHERE Kennummer = 1", {"7:45356 3:7 5:2.5"}},
        {"SELECT #3/6/2024 12:00#, 8, 3.5 FROM Termine WHERE Kennummer = 2",
         {"7:45357.5 3:8 5:3.5"}},
        {"SELECT Datum_Beginn + 1 AS Next, Status_Id * 2 AS Twice FROM Termine WHERE "
         "Kennummer = 3",
         {"7:45358.375 3:6"}},
        // Int of a date column equal to a day; arithmetic that a filtered index states.
        {"SELECT Kennummer FROM Termine WHERE Int(Datum_Beginn) = #3/6/2024#", {"3:3"}},
        {"SELECT Kennummer FROM Termine WHERE Int(Datum_Beginn) = #3/4/2024#", {"3:5"}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Ende - Datum_Beginn > 1", {"3:5"}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Ende - Datum_Beginn > 0.5 ORDER BY "
         "Kennummer",
         {"3:4", "3:5"}},
        // TOP n with the rows tied with the last.
        {"SELECT TOP 1 Kennummer FROM Termine WHERE Status_Id < 10 ORDER BY Status_Id DESC",
         {"3:3"}},
        {"SELECT TOP 2 Kennummer FROM Termine WHERE Status_Id < 10 ORDER BY Status_Id DESC, "
         "Price",
         {"3:3", "3:2"}},
        // Joins, subqueries and grouping.
        {"SELECT Nachname FROM Termine INNER JOIN Patienten ON (Termine.Patient_Id = "
         "Patienten.Kennummer AND Patienten.Kennummer < 2) WHERE Termine.Kennummer > 1",
         {"8:O'Neill"}},
        {"SELECT Kennummer FROM Termine WHERE Patient_Id IN (SELECT Kennummer FROM Patienten "
         "WHERE Kennummer = 2) AND Status_Id = 2",
         {"3:2"}},
        {"SELECT Status_Id, Count(*) FROM Termine WHERE Datum_Beginn > #3/4/2024 9:00# GROUP "
         "BY Status_Id HAVING Status_Id < 20 ORDER BY Status_Id",
         {"2:2 3:2", "2:3 3:1"}},
        {"SELECT Status_Id, Max(Datum_Ende) FROM Termine WHERE Datum_Beginn > #3/5/2024 9:00# "
         "GROUP BY Status_Id HAVING Status_Id < 3",
         {"2:2 7:45356.46875"}},
    };
    // The text goes with a failure so the case in question can be told apart.
    for (const LiteralCase& c : cases)
        EXPECT_EQ(rows(QString::fromUtf8(c.jet)), c.expected) << c.jet;
}

TEST(BoundLiterals, DaysOfOneQueryShareTheirTranslation) {
    const QString jet = QStringLiteral(
        "SELECT Info FROM Termine WHERE Datum_Beginn < %1 AND Status_Id <> %2 AND Datum_Ende - "
        "Datum_Beginn > 1 ORDER BY Datum_Beginn");
    // The two texts differ only in their date and number, so both should give one SQL text and two
    // bound literals each.
    const TranslatedSql first = translateJetSqlBindingLiterals(jet.arg("#3/5/2024 18:00#", "20"));
    const TranslatedSql second = translateJetSqlBindingLiterals(jet.arg("#3/6/2024 06:00#", "7"));
    EXPECT_EQ(first.sql, second.sql);
    ASSERT_EQ(first.literals.size(), 2);
    ASSERT_EQ(second.literals.size(), 2);
    // 45356.75 is the day number of 3/5/2024 plus 18/24 for 18:00, just as the date case above
    // reads #3/5/2024# back as 45356.
    EXPECT_EQ(first.literals[0].real, 45356.75);
    EXPECT_EQ(first.literals[1].integer, 20);
    EXPECT_EQ(second.literals[0].real, 45357.25);
    // 45357.25 is 3/6/2024 plus 6/24 for 06:00; the number comes out as a whole value, not a real.
    EXPECT_EQ(second.literals[1].integer, 7);
    // The length of a day that a filtered index states is no value to bind.
    EXPECT_NE(first.sql, translateJetSqlBindingLiterals(
                             jet.arg("#3/5/2024#", "20").replace("Beginn > 1", "Beginn > 2"))
                             .sql);
}

// Literals sit between two ? parameters, so the bound literals have to keep the order of the
// parameters the caller passes.
TEST_F(BoundLiteralsTest, LiteralsFollowTheParametersOfTheText) {
    const QString jet = QStringLiteral(
        "SELECT Kennummer FROM Termine WHERE Status_Id = ? AND Datum_Beginn > %1 AND "
        "Patient_Id = ? ORDER BY Kennummer");
    // Status 2, patient 2 and a start after 10:30 on 3/5 leave only row 2 at 11:00.
    EXPECT_EQ(rows(jet.arg("#3/5/2024 10:30#"), {2, 2}), std::vector<std::string>{"3:2"});
    // With patient 1, row 1 at 10:00 passes the 9:30 bound; row 3 is left out by its Status_Id of
    // 3.
    EXPECT_EQ(rows(jet.arg("#3/5/2024 9:30#"), {2, 1}), std::vector<std::string>{"3:1"});

    // Written rows: the count and the rows changed follow each text's literals.
    EXPECT_EQ(db_.execute("UPDATE Termine SET Info = 'x' WHERE Kennummer = 3"), 1);
    // Rows 4 and 5 match ">= 4", so the count is 2, whereas the text just above had changed only
    // row 3.
    EXPECT_EQ(db_.execute("UPDATE Termine SET Info = 'x' WHERE Kennummer >= 4"), 2);
    EXPECT_EQ(db_.execute("UPDATE Termine SET Status_Id = ? WHERE Kennummer < 2", {7}), 1);
    // Row 1 now has Status_Id 7 and rows 3 to 5 have Info 'x'; row 2 matches neither and is left
    // out.
    EXPECT_EQ(rows("SELECT Kennummer, Status_Id FROM Termine WHERE Info = 'x' OR Status_Id = 7 "
                   "ORDER BY Kennummer"),
              (std::vector<std::string>{"3:1 2:7", "3:3 2:3", "3:4 2:20", "3:5 2:-3"}));
    // A new table made from a query keeps its literals in its own statement.
    db_.execute("SELECT Kennummer, Info INTO Kopie FROM Termine WHERE Status_Id = 3");
    // Only row 3 has Status_Id 3, and its Info was set to 'x' earlier in this test.
    EXPECT_EQ(rows("SELECT Kennummer, Info FROM Kopie"), std::vector<std::string>{"3:3 8:x"});
    // Only row 5 (3/4 8:00) starts before 3/5; the next delete takes rows 1, 2 and 4, since row 5
    // is gone.
    EXPECT_EQ(db_.execute("DELETE FROM Termine WHERE Datum_Beginn < #3/5/2024#"), 1);
    EXPECT_EQ(db_.execute("DELETE FROM Termine WHERE Datum_Beginn < #3/6/2024#"), 3);
}

TEST_F(BoundLiteralsTest, LongListsOfValuesKeepTheirRows) {
    // Within the parameters that older SQLite builds allow.
    sqlite3_limit(connectionOf(db_).handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 999);
    // With the limit at 999, a list of 5000 keys is more than the bound parameters can hold, yet
    // each list must still give rows 1, 2 and 5 (Status_Id 2, 2 and -3). The keys run high to low,
    // so the ORDER BY, not the list, sets the order of the rows.
    for (const int count : {99, 100, 101, 5000}) {
        QStringList keys;
        for (int k = count; k > 0; --k)
            keys << QString::number(k);
        EXPECT_EQ(rows("SELECT Kennummer FROM Termine WHERE Kennummer IN (" + keys.join(", ") +
                       ") AND Status_Id < 3 ORDER BY Kennummer"),
                  (std::vector<std::string>{"3:1", "3:2", "3:5"}))
            << count;
    }
}

TEST_F(BoundLiteralsTest, DynasetOfAFormRereadsAndFindsWithItsOwnLiterals) {
    // An expression among the columns: each row is read again through the query itself.
    Recordset second = db_.openRecordset(
        "SELECT Kennummer, Info, Price * 2 AS Twice FROM Termine WHERE Status_Id = 2",
        RecordsetType::Dynaset);
    // This text differs from the one before only in its literal 3, so both recordsets are opened
    // from one shared form.
    Recordset third = db_.openRecordset(
        "SELECT Kennummer, Info, Price * 2 AS Twice FROM Termine WHERE Status_Id = 3",
        RecordsetType::Dynaset);
    // Row 3's Price of 25 doubled.
    EXPECT_EQ(third.value("Twice").toDouble(), 50);
    EXPECT_EQ(second.recordCount(), 2);
    EXPECT_EQ(third.recordCount(), 1);
    third.findFirst("Info = 'third'");
    EXPECT_FALSE(third.noMatch());
    // Among rows 1 and 2, the first with Kennummer above 1 is row 2, whose Price 0.1 doubles to
    // 0.2.
    second.findFirst("Kennummer > ?", {1});
    EXPECT_EQ(second.value("Info").toString(), "it's");
    EXPECT_EQ(second.value("Twice").toDouble(), 0.2);
    second.edit();
    second.setValue("Info", "edited");
    second.update();
    EXPECT_EQ(rows("SELECT Info FROM Termine WHERE Kennummer = 2"),
              std::vector<std::string>{"8:edited"});
    // Row 3 moves from the third form's set to the second's, so a requery must run each form with
    // its own literal again: 3 rows and 0.
    db_.execute("UPDATE Termine SET Status_Id = 2 WHERE Kennummer = 3");
    second.requery();
    third.requery();
    EXPECT_EQ(second.recordCount(), 3);
    EXPECT_EQ(third.recordCount(), 0);
}

TEST_F(BoundLiteralsTest, FaultyDateOfACachedFormIsASyntaxError) {
    // This run leaves the form in the cache with a valid date, so the faulty dates below reach
    // that cached form.
    rows("SELECT Kennummer FROM Termine WHERE Datum_Beginn > #3/5/2024#");
    EXPECT_EQ(errorNumber(
                  [&] { rows("SELECT Kennummer FROM Termine WHERE Datum_Beginn > #3/45/2024#"); }),
              kErrSyntax);
    EXPECT_EQ(errorNumber([&] { rows("SELECT Kennummer FROM Termine WHERE Datum_Beginn > #x#"); }),
              kErrSyntax);
}

TEST_F(BoundLiteralsTest, DateWithoutAYearFollowsTheClockInAKnownStatement) {
    const QString jet =
        QStringLiteral("SELECT Kennummer FROM Termine WHERE Datum_Beginn > %1 ORDER BY Kennummer");
    // With the clock in 2024, #3/5 10:30# is the same moment as the full date and keeps rows 2 and
    // 3.
    EXPECT_EQ(rows(jet.arg("#3/5/2024 10:30#")), (std::vector<std::string>{"3:2", "3:3"}));
    EXPECT_EQ(rows(jet.arg("#3/5 10:30#")), (std::vector<std::string>{"3:2", "3:3"}));
    vb::setClock([] { return QDateTime(QDate(2023, 12, 31), QTime(23, 0)); });
    // With the clock in 2023, the date is 3/5/2023 and every row starts after it.
    EXPECT_EQ(rows(jet.arg("#3/5 10:30#")).size(), 5u);
    vb::setClock([] { return QDateTime(QDate(2025, 1, 1), QTime(8, 0)); });
    // In 2025 no row starts after 3/5/2025, so the cached statement has to read the year from the
    // clock at each run.
    EXPECT_TRUE(rows(jet.arg("#3/5 10:30#")).empty());
}

TEST_F(BoundLiteralsTest, KnownStatementWithAFaultyNumberIsASyntaxError) {
    const QString jet = QStringLiteral("SELECT Kennummer FROM Termine WHERE Status_Id = %1");
    // This run caches the form whose literal the faulty texts below replace.
    EXPECT_EQ(rows(jet.arg("3")), std::vector<std::string>{"3:3"});
    for (const char* faulty : {"3x", "3.5.5", "3E", "1e5e"})
        EXPECT_EQ(errorNumber([&] { rows(jet.arg(faulty)); }), kErrSyntax) << faulty;
    // A number that runs into a name's digits is no literal: the name is read.
    EXPECT_EQ(rows("SELECT Kennummer FROM Termine WHERE Status_Id = Status_Id AND Kennummer = 3"),
              std::vector<std::string>{"3:3"});
}

}  // namespace
}  // namespace db::testing

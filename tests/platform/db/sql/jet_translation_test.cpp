/*
 * Tests the Jet SQL translator by running translated statements against the in-memory SQLite
 * database of JetTestDatabase and comparing the rows, types included, with sameValue. The fixture
 * pins the clock and fills two tables, persons and appointments, whose AutoNumber ids follow
 * insert order; many expected ids rely on that order. Tests that change rows run their steps in
 * order, and each expectation depends on the rows left by the steps before it. Other tests check
 * the statement kinds and tables the translator reports, date literals, DDL type mapping, keys and
 * indexes, and the errors thrown for statements it refuses.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLocale>
#include <algorithm>

#include "jet_test_database.h"
#include "platform/db/base/db_error.h"
#include "platform/db/sql/jet_translator.h"
#include "platform/vb/clock.h"
#include "platform/vb/ole_date.h"

namespace db::testing {
namespace {

// Persons and appointments as the program keeps them.
class JetTranslationTest : public ::testing::Test {
  protected:
    // The clock fixed at 3/5/2024 14:07:09 makes Now() and the yearless literals repeatable:
    // Int(Now()) is 3/5/2024, and Now() + 1 is 3/6/2024 14:07:09, so appointment 3 at 3/6 09:00
    // still starts before it.
    void SetUp() override {
        vb::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
        db.execute(
            "CREATE TABLE Patienten (Kennummer COUNTER CONSTRAINT PrimaryKey PRIMARY KEY, "
            "Nachname TEXT(50), Vorname TEXT(50), Telefon TEXT(30), Vorwahl TEXT(10), "
            "Geburtsdatum DATETIME)");
        db.execute(
            "CREATE TABLE Termine (Kennummer COUNTER, Datum_Beginn DATETIME, Datum_Ende DATETIME, "
            "Patient_Id LONG, Resources TEXT(255), Info MEMO, Status_Id SMALLINT, Anwesend BYTE, "
            "Basic YESNO, CONSTRAINT PrimaryKey PRIMARY KEY (Kennummer))");
        db.execute("CREATE INDEX Beginn ON Termine (Datum_Beginn)");
        // Persons get ids 1 to 5 in this order. The spellings Müller, MÜLLER and Muller test
        // case-insensitive compares in which "ü" and "u" stay different letters. Only person 2 has
        // a Vorwahl. Only person 1 has a birth date, and its 5 March matches the fixed clock's day
        // for the birthday query.
        const char* persons[] = {
            "INSERT INTO Patienten (Nachname, Vorname, Telefon, Geburtsdatum) "
            "VALUES ('Müller', 'Hans', '123', #3/5/1990#)",
            "INSERT INTO Patienten (Nachname, Vorname, Vorwahl) VALUES ('MÜLLER', 'hans', '089')",
            "INSERT INTO Patienten (Nachname, Vorname, Telefon) VALUES (\"Straße\", \"Eva\", "
            "'555')",
            "INSERT INTO Patienten (Nachname, Vorname) VALUES ('Schmidt', 'Anna')",
            "INSERT INTO Patienten (Nachname, Vorname) VALUES ('Muller', 'Otto')",
        };
        for (const char* s : persons)
            db.execute(s);
        // Appointments get ids 1 to 4. 'D1;U3;' and 'D1;' match LIKE '*D1;*' but 'D11;' does not.
        // Appointment 2 alone has Anwesend 254 and appointment 1 alone has Basic True. Appointment
        // 4 spans 3/5/2024 from midnight to 0.99 of a day, and its Patient_Id 0 names no person.
        const char* appointments[] = {
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info, "
            "Status_Id, "
            "Anwesend, Basic) VALUES (#03/05/2024 10:00:00#, #03/05/2024 10:30:00#, 1, 'D1;U3;', "
            "'first', 2, 0, True)",
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Status_Id, "
            "Anwesend, "
            "Basic) VALUES (#03/05/2024 11:00:00#, #03/05/2024 11:15:00#, 1, 'D11;', 2, 254, "
            "False)",
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info, "
            "Status_Id, "
            "Anwesend, Basic) VALUES (#03/06/2024 09:00:00#, #03/06/2024 09:30:00#, 4, 'D1;', "
            "'it''s', 2, 0, False)",
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info, "
            "Status_Id, "
            "Anwesend, Basic) VALUES (#03/05/2024#, #03/05/2024# + 0.99, 0, '', 'note', 20, 0, "
            "False)",
        };
        for (const char* s : appointments)
            db.execute(s);
    }
    // The clock is global, so it goes back to normal here, before the next test or suite runs.
    void TearDown() override { vb::resetClock(); }

    // Compares a statement without parameters; see expectRowsWith for the rules.
    void expectRows(const QString& jet, const Rows& expected, bool anyOrder = false) {
        expectRowsWith(jet, {}, expected, anyOrder);
    }

    // The ASSERT_EQ calls below return only from this helper, so a mismatch in one case does not
    // stop the loop over later cases.
    void expectRowsWith(const QString& jet, const QVariantList& params, const Rows& expected,
                        bool anyOrder = false) {
        // query already records a failure when SQLite refuses the statement; the size check below
        // then reports the missing rows.
        Rows rows = db.query(jet, params);
        // With anyOrder the actual rows are sorted by the text of their first column, and the
        // expected rows are not sorted, so a case must list them in that order. The order is that
        // of text: "10" comes before "2".
        if (anyOrder) {
            std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
                return a.front().toString() < b.front().toString();
            });
        }
        ASSERT_EQ(rows.size(), expected.size()) << jet.toStdString();
        for (int r = 0; r < rows.size(); ++r) {
            ASSERT_EQ(rows[r].size(), expected[r].size()) << jet.toStdString() << " row " << r;
            for (int c = 0; c < rows[r].size(); ++c) {
                // sameValue also compares types, so integer(6) does not match a REAL 6; this is
                // why '5' + 1 expects real(6).
                EXPECT_TRUE(sameValue(rows[r][c], expected[r][c]))
                    << jet.toStdString() << " row " << r << " column " << c;
            }
        }
    }

    JetTestDatabase db;
};

// One Jet statement, the rows it must give, and whether their order may differ.
struct QueryCase {
    const char* jet;
    Rows expected;
    bool anyOrder = false;  // rows that tie in the ORDER BY may come in either order
};

TEST_F(JetTranslationTest, QueriesGiveJetResults) {
    const QueryCase cases[] = {
        // Text literals in either quote, quotes inside doubled.
        {"SELECT \"a \"\"b\"\" 'c'\", 'it''s', \"\"",
         {{text("a \"b\" 'c'"), text("it's"), text("")}}},
        {"SELECT Info FROM Termine WHERE Info = 'it''s'", {{text("it's")}}},
        // True and False are -1 and 0, conditions used as values too.
        {"SELECT True, False, 1 < 2, 2 < 1, Not (1 = 2)",
         {{integer(-1), integer(0), integer(-1), integer(0), integer(-1)}}},
        {"SELECT Kennummer FROM Termine WHERE Basic = True", {{integer(1)}}},
        {"SELECT Kennummer FROM Termine WHERE Basic = -1 AND Not Basic = False", {{integer(1)}}},
        {"SELECT True Xor False, True Xor True, True Eqv True, False Imp False, True Imp False",
         {{integer(-1), integer(0), integer(-1), integer(-1), integer(0)}}},
        // & treats Null as an empty text; Null & Null is Null; + and - bind tighter.
        {"SELECT Vorwahl & 'x', Vorwahl & Vorwahl, Telefon & Vorwahl FROM Patienten WHERE "
         "Kennummer = 1",
         {{text("x"), null(), text("123")}}},
        {"SELECT 1 + 2 & 3, 'a' & 5 - 1, 5 & 5 = '55', 'n' & Null",
         {{text("33"), text("a4"), integer(-1), text("n")}}},
        {"SELECT Telefon & \"    \" & Vorwahl AS AllPhone FROM Patienten WHERE Kennummer = 2",
         {{text("    089")}}},
        // + joins two texts, adds numbers, and gives Null with a Null.
        {"SELECT 'a' + 'b', Nachname + Vorname, Kennummer + 1, '5' + 1, Vorwahl + 'x' FROM "
         "Patienten "
         "WHERE Kennummer = 1",
         {{text("ab"), text("MüllerHans"), integer(2), real(6), null()}}},
        // Mod and \ round their operands first; / always divides exactly.
        {"SELECT 7 MOD 3, -7 Mod 3, 7.5 MOD 2, 6.5 mod 4, 7 \\ 2, 7.6 \\ 2, 7 / 2, 2 ^ 3 * 2",
         {{integer(1), integer(-1), integer(0), integer(2), integer(3), integer(4), real(3.5),
           real(16)}}},
        {"SELECT -2 ^ 2, 10 - 2 - 3, 2 * 3 MOD 4", {{real(-4), integer(5), integer(2)}}},
        // IIf takes the false branch when its condition is Null.
        {"SELECT IIf(Vorwahl = '089', 'yes', 'no') FROM Patienten ORDER BY Kennummer",
         {{text("no")}, {text("yes")}, {text("no")}, {text("no")}, {text("no")}}},
        {"SELECT Kennummer FROM Patienten WHERE ISNULL(Telefon) AND IsNull(Vorwahl) ORDER BY 1",
         {{integer(4)}, {integer(5)}}},
        {"SELECT IsNull(Telefon), IsNull(Vorwahl), Nz(Vorwahl, '-'), Nz(Vorwahl) FROM Patienten "
         "WHERE Kennummer = 1",
         {{integer(0), integer(-1), text("-"), text("")}}},
        {"SELECT Kennummer FROM Patienten WHERE Vorwahl Is Not Null", {{integer(2)}}},
        // Int of a date is the day; the day's rows found by it.
        {"SELECT INT(Datum_Beginn) FROM Termine WHERE Kennummer = 1", {{real(ole(2024, 3, 5))}}},
        {"SELECT Kennummer FROM Termine WHERE INT(Datum_Beginn) = #03/05/2024 00:00:00# ORDER BY "
         "Kennummer",
         {{integer(1)}, {integer(2)}, {integer(4)}}},
        {"SELECT Kennummer FROM Termine WHERE #3/6/2024# = Int(Datum_Beginn)", {{integer(3)}}},
        {"SELECT Count(*) FROM Termine WHERE Int(Datum_Beginn) = #3/5/2024 10:00#", {{integer(0)}}},
        // Dates compare as numbers.
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn < #03/05/2024 10:30:00# AND "
         "Datum_Ende > #03/05/2024 10:15:00# ORDER BY Kennummer",
         {{integer(1)}, {integer(4)}}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Beginn BETWEEN #3/5/2024 9:00# AND #3/5/2024 "
         "11:00 AM#",
         {{integer(1)}, {integer(2)}}},
        {"SELECT Kennummer FROM Termine WHERE TimeValue(Datum_Beginn) = #10:00# AND "
         "Weekday(Datum_Beginn) = 3",
         {{integer(1)}}},
        {"SELECT Kennummer FROM Termine WHERE Status_Id IN (20, 1) OR Kennummer Not In (1, 2, 4)",
         {{integer(3)}, {integer(4)}}},
        // Texts compare without regard to case, also outside columns; umlauts keep their letter.
        {"SELECT Kennummer FROM Patienten WHERE Nachname = 'müller' ORDER BY Kennummer",
         {{integer(1)}, {integer(2)}}},
        {"SELECT 'ABC' = 'abc', 'Ä' = 'ä', 'ä' = 'a', 'Straße' = 'STRASSE', UCase('x') = 'X'",
         {{integer(-1), integer(-1), integer(0), integer(0), integer(-1)}}},
        {"SELECT Nachname FROM Patienten ORDER BY Nachname, Kennummer",
         {{text("Muller")},
          {text("Müller")},
          {text("MÜLLER")},
          {text("Schmidt")},
          {text("Straße")}}},
        {"SELECT Kennummer FROM Patienten WHERE Nachname IN ('STRASSE', 'straße')", {{integer(3)}}},
        // LIKE with Jet's wildcards, without regard to case.
        {"SELECT Kennummer FROM Patienten WHERE Nachname LIKE 'mü*' ORDER BY Kennummer",
         {{integer(1)}, {integer(2)}}},
        {"SELECT Kennummer FROM Termine WHERE Resources LIKE '*D1;*' ORDER BY Kennummer",
         {{integer(1)}, {integer(3)}}},
        // "ü" is no "u".
        {"SELECT Kennummer FROM Patienten WHERE Nachname NOT LIKE '*u*' ORDER BY Kennummer",
         {{integer(1)}, {integer(2)}, {integer(3)}, {integer(4)}}},
        {"SELECT Kennummer FROM Patienten WHERE Telefon LIKE  \"*2*\" OR Nachname Like 'S[a-c]*'",
         {{integer(1)}, {integer(4)}}},
        // A correlated IN (SELECT ... GROUP BY ... HAVING ...): namesakes as the database compares.
        {"SELECT DISTINCTROW * FROM Patienten WHERE (((Patienten.Nachname) In (SELECT [Nachname] "
         "FROM "
         "[Patienten] As Tmp GROUP BY [Nachname],[Vorname] HAVING Count(*)>1  And [Vorname] = "
         "[Patienten].[Vorname]))) ORDER BY Patienten.Nachname, Patienten.Vorname;",
         {{integer(1), text("Müller"), text("Hans"), text("123"), null(),
           integer(qlonglong(ole(1990, 3, 5)))},
          {integer(2), text("MÜLLER"), text("hans"), null(), text("089"), null()}},
         true},
        // DISTINCTROW over one table keeps every row; over a join it leaves out repeats.
        {"SELECT DISTINCTROW Patient_Id FROM Termine ORDER BY Patient_Id",
         {{integer(0)}, {integer(1)}, {integer(1)}, {integer(4)}}},
        {"SELECT DISTINCT Patient_Id FROM Termine ORDER BY Patient_Id",
         {{integer(0)}, {integer(1)}, {integer(4)}}},
        {"SELECT DISTINCTROW Patienten.Nachname FROM Patienten INNER JOIN Termine ON "
         "Patienten.Kennummer = Termine.Patient_Id ORDER BY 1",
         {{text("Müller")}, {text("Schmidt")}}},
        // Joins in Jet's parentheses.
        {"SELECT Termine.Kennummer AS Kennummer, Firma & Nachname AS N FROM (Termine LEFT JOIN "
         "(SELECT "
         "Kennummer AS K, Nachname, Null AS Firma FROM Patienten) AS P ON Termine.Patient_Id = "
         "P.K) "
         "WHERE (1=1) AND Termine.Kennummer <= 2 ORDER BY Datum_Beginn ASC;",
         {{integer(1), text("Müller")}, {integer(2), text("Müller")}}},
        // TOP n and TOP n PERCENT.
        {"SELECT TOP 2 Kennummer FROM Termine ORDER BY Datum_Beginn DESC",
         {{integer(3)}, {integer(2)}}},
        {"SELECT TOP 50 PERCENT Kennummer FROM Patienten ORDER BY Kennummer",
         {{integer(1)}, {integer(2)}, {integer(3)}}},
        // Aggregates and unnamed expressions.
        {"SELECT Count(*) AS myRecordCount, Max(Datum_Ende), Min(Kennummer), Sum(Patient_Id), "
         "First(Kennummer), Last(Kennummer) FROM Termine WHERE Patient_Id > 0",
         {{integer(3), real(ole(2024, 3, 6, 9, 30)), integer(1), integer(6), integer(1),
           integer(3)}}},
        // Names in brackets, names qualified with "!".
        {"SELECT [Patienten].[Nachname], Patienten!Vorname FROM [Patienten] WHERE [Kennummer] = 3",
         {{text("Straße"), text("Eva")}}},
        // The birthday condition of the person register.
        {"SELECT Kennummer FROM Patienten WHERE ((365 + Geburtsdatum - "
         "DateSerial(Val(Format$(Geburtsdatum,"
         "\"yyyy\")),3,5)) MOD 365) <=0",
         {{integer(1)}}},
        {"SELECT Kennummer FROM Termine WHERE Datum_Ende >= Int(Now()) AND Datum_Beginn < Now() + "
         "1 "
         "ORDER BY Kennummer",
         {{integer(1)}, {integer(2)}, {integer(3)}, {integer(4)}}},
        {"SELECT Kennummer FROM Patienten WHERE Kennummer = 3 UNION SELECT Patient_Id FROM Termine "
         "WHERE "
         "Patient_Id = 4 ORDER BY 1",
         {{integer(3)}, {integer(4)}}},
        {"SELECT Kennummer FROM Patienten p WHERE EXISTS (SELECT * FROM Termine t WHERE "
         "t.Patient_Id = p.Kennummer) "
         "ORDER BY Kennummer",
         {{integer(1)}, {integer(4)}}},
    };
    // A case that fails reports its Jet text and row and column, and the loop goes on with the
    // next case.
    for (const QueryCase& c : cases)
        expectRows(QString::fromUtf8(c.jet), c.expected, c.anyOrder);
}

// Each "?" is one parameter, bound by position even where the translation repeats or reorders its
// operand.
TEST_F(JetTranslationTest, ParametersAreBoundInOrder) {
    // parameterCount counts the "?" markers of the Jet text, and query checks the bound list
    // against it.
    EXPECT_EQ(translateJetSql("SELECT Nachname FROM Patienten WHERE Kennummer = ? OR Nachname = ?")
                  .parameterCount,
              2);
    // Kennummer 3 gives Straße, and 'schmidt' matches Schmidt without regard to case. ORDER BY 1
    // sorts the two texts without regard to case: Schmidt comes before Straße.
    expectRowsWith("SELECT Nachname FROM Patienten WHERE Kennummer = ? OR Nachname = ? ORDER BY 1",
                   {qlonglong(3), QStringLiteral("schmidt")},
                   {{text("Schmidt")}, {text("Straße")}});
    // Operands that the translation writes in another order or more than once.
    expectRowsWith("SELECT ? LIKE ?, ? & ?",
                   {QStringLiteral("Müller"), QStringLiteral("m?ll*"), 1, 2},
                   {{integer(-1), text("12")}});
    // TOP 50 PERCENT is taken over the rows left by the filter: ids 2 to 5 are 4 rows, and half of
    // them are ids 2 and 3.
    expectRowsWith(
        "SELECT TOP 50 PERCENT Kennummer FROM Patienten WHERE Kennummer > ? ORDER BY Kennummer",
        {qlonglong(1)}, {{integer(2)}, {integer(3)}});
    // The date is passed as a double, so it is bound as REAL and equals Int(Datum_Beginn) of
    // appointment 3 on 3/6/2024.
    expectRowsWith("SELECT Kennummer FROM Termine WHERE Int(Datum_Beginn) = ? AND Patient_Id = ?",
                   {ole(2024, 3, 6), qlonglong(4)}, {{integer(3)}});
    // The parameters go in text order. 'hans' matches persons 1 and 2 without regard to case, so
    // appointments 1 and 2 of person 1 join. Basic = 0 leaves out appointment 1 (True is -1), so
    // exactly 1 row changes.
    EXPECT_EQ(
        db.execute(
            "UPDATE Termine INNER JOIN Patienten ON Termine.Patient_Id = Patienten.Kennummer AND "
            "Patienten.Vorname = ? SET Termine.Info = ? WHERE Termine.Basic = ?",
            {QStringLiteral("hans"), QStringLiteral("neu"), qlonglong(0)}),
        1);
    // Only appointment 2 was updated, so only it carries the new Info.
    expectRows("SELECT Kennummer FROM Termine WHERE Info = 'neu'", {{integer(2)}});
}

// Each step works on the rows the step before left behind, so reordering the steps changes the
// expected counts and ids.
TEST_F(JetTranslationTest, ChangingStatements) {
    // DELETE * FROM, with the rows affected.
    EXPECT_EQ(db.execute("DELETE * FROM Termine WHERE Anwesend = 254;"), 1);
    // DELETE t.* FROM t LEFT JOIN u: the persons without appointments.
    EXPECT_EQ(
        db.execute("DELETE Patienten.* FROM Patienten LEFT JOIN Termine ON Patienten.Kennummer = "
                   "Termine.Patient_id WHERE Termine.Kennummer IS NULL"),
        3);
    // After appointment 2 is gone, persons 2, 3 and 5 have no appointment; these are the 3 rows
    // deleted above, and persons 1 and 4 remain.
    expectRows("SELECT Kennummer FROM Patienten ORDER BY Kennummer", {{integer(1)}, {integer(4)}});
    // Through an alias.
    EXPECT_EQ(
        db.execute(
            "DELETE p.* FROM Patienten AS p INNER JOIN Termine t ON p.Kennummer = t.Patient_Id "
            "WHERE t.Resources = 'd1;'"),
        1);
    // t.Resources = 'd1;' matches 'D1;' of appointment 3 without regard to case but not 'D1;U3;',
    // so only person 4 goes and person 1 remains.
    expectRows("SELECT Kennummer FROM Patienten", {{integer(1)}});

    // UPDATE with IIf, Len, Trim and &.
    db.execute("INSERT INTO Patienten (Nachname, Telefon, Vorwahl) VALUES ('Neu', '77', ' 030 ')");
    // Person 1 has a Null Vorwahl, so Len(Trim(Null)) > 0 is not true and IIf keeps '123'. The new
    // person's ' 030 ' trims to length 3, so Telefon becomes ' 030 ' & ' - ' & '77' = " 030  -
    // 77".
    db.execute(
        "UPDATE Patienten SET Telefon = IIf(Len(Trim(Vorwahl))>0,Vorwahl & ' - ' & "
        "Telefon,Telefon);");
    expectRows("SELECT Telefon FROM Patienten ORDER BY Kennummer",
               {{text("123")}, {text(" 030  - 77")}});

    // UPDATE ... INNER JOIN ... SET.
    EXPECT_EQ(db.execute(
                  "UPDATE Termine INNER JOIN Patienten ON Termine.Patient_Id = Patienten.Kennummer "
                  "SET Termine.Info = Patienten.Nachname & '!' WHERE Patienten.Vorname = 'HANS'"),
              1);
    // Vorname = 'HANS' matches person 1, whose only appointment left is 1, so Info becomes
    // Nachname & '!'.
    expectRows("SELECT Kennummer, Info FROM Termine WHERE Patient_Id = 1",
               {{integer(1), text("Müller!")}});

    // INSERT ... SELECT with a constant column.
    EXPECT_EQ(
        db.execute(
            "INSERT INTO Termine (Datum_Beginn, Datum_Ende, Patient_Id, Resources, Info, "
            "Status_Id, Anwesend, Basic) SELECT Datum_Beginn, Datum_Ende, Patient_Id, Resources, "
            "Info, Status_Id, 253 AS Anwesend, Basic FROM Termine WHERE Kennummer = 1;"),
        1);
    // Ids 1 to 4 were handed out before, so the copied row gets id 5 even though appointments 2
    // and 3 were deleted.
    expectRows("SELECT Kennummer, Anwesend FROM Termine WHERE Anwesend = 253",
               {{integer(5), integer(253)}});

    // SELECT ... INTO a new table.
    const TranslatedSql into =
        translateJetSql("SELECT Kennummer, Info INTO Kopie FROM Termine WHERE Anwesend = 253");
    // The translation alone reports the kind and target table, without running anything.
    EXPECT_EQ(into.kind, StatementKind::SelectInto);
    EXPECT_EQ(into.table, QStringLiteral("Kopie"));
    // Creates Kopie from the single row with Anwesend 253, which is the copy that got id 5 and
    // Info 'Müller!' in the steps above.
    db.execute("SELECT Kennummer, Info INTO Kopie FROM Termine WHERE Anwesend = 253");
    expectRows("SELECT * FROM Kopie", {{integer(5), text("Müller!")}});
}

// Int of the text '99.5' gives 99, the same as the number 99, while '100' gives 100, so only the
// first row matches.
TEST_F(JetTranslationTest, IntOfATextColumnComparesNumbers) {
    db.execute("CREATE TABLE Werte (W TEXT(10))");
    db.execute("INSERT INTO Werte (W) VALUES ('99.5')");
    db.execute("INSERT INTO Werte (W) VALUES ('100')");
    expectRows("SELECT W FROM Werte WHERE Int(W) = 99", {{text("99.5")}});
}

// A rowid statement is expected only for a plain select over one table, alias or DISTINCTROW
// included. DISTINCT, aggregates, GROUP BY, TOP and joins give none, and a join also gives no
// table name.
TEST_F(JetTranslationTest, StatementKindsAndTables) {
    struct Case {
        const char* jet;
        StatementKind kind;
        const char* table;
        bool rowid;
    };
    const Case cases[] = {
        {"SELECT * FROM Termine WHERE Kennummer = 0;", StatementKind::Select, "Termine", true},
        {"SELECT DISTINCTROW * FROM Patienten", StatementKind::Select, "Patienten", true},
        {"SELECT t.Info FROM Termine AS t", StatementKind::Select, "Termine", true},
        {"SELECT DISTINCT Info FROM Termine", StatementKind::Select, "Termine", false},
        {"SELECT Count(*) FROM Termine", StatementKind::Select, "Termine", false},
        {"SELECT Info FROM Termine GROUP BY Info", StatementKind::Select, "Termine", false},
        {"SELECT TOP 1 Info FROM Termine", StatementKind::Select, "Termine", false},
        {"SELECT * FROM Termine LEFT JOIN Patienten ON Termine.Patient_Id = Patienten.Kennummer",
         StatementKind::Select, "", false},
        {"INSERT INTO Termine (Info) VALUES ('x')", StatementKind::Insert, "Termine", false},
        {"UPDATE Termine SET Info = 'x'", StatementKind::Update, "Termine", false},
        {"DELETE FROM Termine", StatementKind::Delete, "Termine", false},
        {"CREATE TABLE X (A LONG)", StatementKind::CreateTable, "X", false},
        {"ALTER TABLE Termine ADD COLUMN X LONG", StatementKind::AlterTable, "Termine", false},
        {"CREATE INDEX I ON Termine (Info)", StatementKind::CreateIndex, "Termine", false},
        {"DROP INDEX I ON Termine", StatementKind::DropIndex, "Termine", false},
        {"DROP TABLE Termine", StatementKind::DropTable, "Termine", false},
    };
    for (const Case& c : cases) {
        const TranslatedSql t = translateJetSql(QString::fromUtf8(c.jet));
        EXPECT_EQ(t.kind, c.kind) << c.jet;
        EXPECT_EQ(t.table, QString::fromUtf8(c.table)) << c.jet;
        // An empty rowidSql means the translator gave no rowid statement for that case.
        EXPECT_EQ(!t.rowidSql.isEmpty(), c.rowid) << c.jet;
    }
    // The rowid column of a dynaset's statement is the row's key.
    const TranslatedSql t = translateJetSql("SELECT Info FROM Termine AS t WHERE Patient_Id = 4");
    // rowidSql is run as plain SQLite SQL. With Patient_Id = 4 only appointment 3 matches, so
    // there is one row whose second column is 3.
    const Rows rows = db.sqlite(t.rowidSql);
    ASSERT_EQ(rows.size(), 1);
    ASSERT_EQ(rows[0].size(), 2);
    EXPECT_TRUE(sameValue(rows[0][1], integer(3)));
}

// This suite uses no fixture, so it sets and resets the clock itself. July 2024 is the year for
// "3/5". "13/05/2024" cannot be month 13, so it is read as 13 May. Two-digit years give 24 → 2024
// and 45 → 1945. A time alone is only the fraction of a day. "12/29/1899 06:00" gives -1.25: day
// -1 and a quarter day that also counts away from zero.
TEST(JetDateLiteral, AllSeparatorsAndTimeForms) {
    vb::setClock([] { return QDateTime(QDate(2024, 7, 1), QTime(8, 0)); });
    JetTestDatabase db;
    struct Case {
        const char* literal;
        double expected;
    };
    const Case cases[] = {
        {"03/05/2024 14:07:09", ole(2024, 3, 5, 14, 7, 9)},
        {"3-5-2024", ole(2024, 3, 5)},
        {"3.5.2024", ole(2024, 3, 5)},
        {"2024-03-05", ole(2024, 3, 5)},
        {"2024/3/5 10:00", ole(2024, 3, 5, 10, 0)},
        {"13/05/2024", ole(2024, 5, 13)},
        {"5-Mar-2024", ole(2024, 3, 5)},
        {"March 5, 2024", ole(2024, 3, 5)},
        {"03/05/24", ole(2024, 3, 5)},
        {"03/05/45", ole(1945, 3, 5)},
        {"3/5", ole(2024, 3, 5)},
        {"12/30/1899", 0.0},
        {"12/29/1899 06:00", -1.25},
        {"14:07", oleTime(14, 7)},
        {"14:07:09", oleTime(14, 7, 9)},
        {"2:07 PM", oleTime(14, 7)},
        {"2:07P", oleTime(14, 7)},
        {"2:07 a", oleTime(2, 7)},
        {"12:00 AM", 0.0},
        {"12:30 PM", oleTime(12, 30)},
        {"10 AM", oleTime(10, 0)},
        {"3p", oleTime(15, 0)},
        {"03/05/2024 2:07:09 pm", ole(2024, 3, 5, 14, 7, 9)},
        {" 3/5/2024 ", ole(2024, 3, 5)},
    };
    for (const Case& c : cases) {
        // Each literal is wrapped as "SELECT #...#", so the value comes back as a REAL from the
        // translated statement.
        const QVariant v =
            db.value(QStringLiteral("SELECT #%1#").arg(QString::fromUtf8(c.literal)));
        EXPECT_TRUE(sameValue(v, real(c.expected))) << c.literal;
    }
    // EXPECT failures do not end the test early, so this reset always runs.
    vb::resetClock();
}

// The database exists before the clock is set, so the year of "#1/2#" is taken when the statement
// is translated. At 12/31/2024 it is 2024; at 1/1/2025 it is 2025.
TEST(JetDateLiteral, YearlessLiteralFollowsTheClock) {
    JetTestDatabase db;
    vb::setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 0)); });
    EXPECT_TRUE(sameValue(db.value("SELECT #1/2#"), real(ole(2024, 1, 2))));
    vb::setClock([] { return QDateTime(QDate(2025, 1, 1), QTime(0, 0)); });
    EXPECT_TRUE(sameValue(db.value("SELECT #1/2#"), real(ole(2025, 1, 2))));
    vb::resetClock();
}

TEST(JetDdl, JetTypesDeclareTheirDaoType) {
    JetTestDatabase db;
    // Jet types are declared under set names: COUNTER and LONG become INTEGER, BIT becomes YESNO,
    // SINGLE and REAL become FLOAT, FLOAT and NUMBER become DOUBLE, TEXT without length becomes
    // TEXT(255), VARCHAR becomes TEXT, MEMO becomes LONGTEXT and MONEY becomes CURRENCY. The
    // default "x" is stored as 'x' and True as -1.
    db.execute(
        "CREATE TABLE [Büro Daten] (Id COUNTER, Flag YESNO, B BYTE, S SMALLINT, L LONG, C "
        "CURRENCY, "
        "F SINGLE, D DOUBLE, T DATETIME, Txt TEXT(36), Plain TEXT, Chars VARCHAR(10), M MEMO, "
        "Bits BIT, Num NUMBER, Tiny TINYINT, I INTEGER, Short SHORT, R REAL, Fl FLOAT, Lt "
        "LONGTEXT, "
        "Dt DATE, Mon MONEY, Req TEXT(5) NOT NULL DEFAULT \"x\", Zero LONG DEFAULT 0, Neg SMALLINT "
        "DEFAULT -1, "
        "Yes YESNO DEFAULT True)");
    db.execute("ALTER TABLE [Büro Daten] ADD COLUMN Extra Text(12)");
    // The table name matches without regard to case, and ADD works without COLUMN.
    db.execute("ALTER TABLE [büro daten] ADD Notiz Memo");
    db.execute("ALTER TABLE [Büro Daten] ADD COLUMN AltesFeld SMALLINT");
    // AltesFeld is dropped again, so it is absent from the 29 expected columns.
    db.execute("ALTER TABLE  [Büro Daten] DROP COLUMN AltesFeld");
    const Rows info = db.sqlite("PRAGMA table_info(\"Büro Daten\")");
    struct Column {
        const char* name;
        const char* declared;
        QVariant dflt;
        qlonglong notNull;
    };
    const Column expected[] = {
        {"Id", "INTEGER", null(), 0},      {"Flag", "YESNO", null(), 0},
        {"B", "TINYINT", null(), 0},       {"S", "SMALLINT", null(), 0},
        {"L", "INTEGER", null(), 0},       {"C", "CURRENCY", null(), 0},
        {"F", "FLOAT", null(), 0},         {"D", "DOUBLE", null(), 0},
        {"T", "DATETIME", null(), 0},      {"Txt", "TEXT(36)", null(), 0},
        {"Plain", "TEXT(255)", null(), 0}, {"Chars", "TEXT(10)", null(), 0},
        {"M", "LONGTEXT", null(), 0},      {"Bits", "YESNO", null(), 0},
        {"Num", "DOUBLE", null(), 0},      {"Tiny", "TINYINT", null(), 0},
        {"I", "INTEGER", null(), 0},       {"Short", "SMALLINT", null(), 0},
        {"R", "FLOAT", null(), 0},         {"Fl", "DOUBLE", null(), 0},
        {"Lt", "LONGTEXT", null(), 0},     {"Dt", "DATETIME", null(), 0},
        {"Mon", "CURRENCY", null(), 0},    {"Req", "TEXT(5)", text("'x'"), 1},
        {"Zero", "INTEGER", text("0"), 0}, {"Neg", "SMALLINT", text("-1"), 0},
        {"Yes", "YESNO", text("-1"), 0},   {"Extra", "TEXT(12)", null(), 0},
        {"Notiz", "LONGTEXT", null(), 0},
    };
    ASSERT_EQ(info.size(), int(std::size(expected)));
    for (int i = 0; i < info.size(); ++i) {
        EXPECT_TRUE(sameValue(info[i][1], text(expected[i].name))) << i;
        EXPECT_TRUE(sameValue(info[i][2], text(expected[i].declared))) << expected[i].name;
        EXPECT_TRUE(sameValue(info[i][3], integer(expected[i].notNull))) << expected[i].name;
        EXPECT_TRUE(sameValue(info[i][4], expected[i].dflt)) << expected[i].name;
    }
    // The AutoNumber column is the rowid; texts carry the collation.
    db.execute("INSERT INTO [Büro Daten] (Txt) VALUES ('Ärger')");
    db.execute("INSERT INTO [Büro Daten] (Txt) VALUES ('ärger')");
    db.execute("DELETE FROM [Büro Daten] WHERE Id = 2");
    db.execute("INSERT INTO [Büro Daten] (Txt) VALUES ('x')");
    const Rows rows =
        db.query("SELECT Id, Txt, Req, Yes FROM [Büro Daten] WHERE Txt = 'ÄRGER' OR Txt = 'X'");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(sameValue(rows[0][0], integer(1)));
    EXPECT_TRUE(sameValue(rows[1][0], integer(3)));  // ids are never reused
    EXPECT_TRUE(sameValue(rows[0][2], text("x")));
    EXPECT_TRUE(sameValue(rows[0][3], integer(-1)));
}

TEST(JetDdl, KeysAndIndexes) {
    JetTestDatabase db;
    db.execute(
        "CREATE TABLE Farben (Kennummer LONG CONSTRAINT PrimaryKey PRIMARY KEY, Name TEXT(20))");
    db.execute(
        "CREATE TABLE Memos (Kennummer COUNTER, Code LONG, CONSTRAINT PrimaryKey PRIMARY KEY "
        "(Code))");
    db.execute("CREATE UNIQUE INDEX idx_name ON Farben (Name DESC)");
    db.execute("CREATE INDEX Mehr ON Farben (Name ASC, Kennummer) WITH IGNORE NULL");
    // A Long primary key is the rowid.
    db.execute("INSERT INTO Farben (Kennummer, Name) VALUES (7, 'Rot')");
    // The Long primary key 7 comes back as the rowid.
    EXPECT_TRUE(sameValue(db.sqlite("SELECT rowid FROM Farben")[0][0], integer(7)));
    // Beside an AutoNumber column another primary key stays unique.
    db.execute("INSERT INTO Memos (Code) VALUES (1)");
    // failure returns SQLite's message, so a non-empty text means the duplicate Code was refused.
    EXPECT_FALSE(db.failure("INSERT INTO Memos (Code) VALUES (1)").isEmpty());
    // Index names carry the table's name; the unique index compares as the column does.
    const Rows indexes = db.sqlite(
        "SELECT name, \"unique\", partial FROM pragma_index_list('Farben') ORDER BY name");
    ASSERT_EQ(indexes.size(), 2);
    EXPECT_TRUE(sameValue(indexes[0][0], text("Farben.Mehr")));
    EXPECT_TRUE(sameValue(indexes[0][2], integer(1)));
    EXPECT_TRUE(sameValue(indexes[1][0], text("Farben.idx_name")));
    EXPECT_TRUE(sameValue(indexes[1][1], integer(1)));
    // 'ROT' equals 'Rot' under the column's comparison, so the unique index refuses it.
    EXPECT_FALSE(db.failure("INSERT INTO Farben (Kennummer, Name) VALUES (8, 'ROT')").isEmpty());
    db.execute("DROP INDEX idx_name ON Farben");
    // Brackets, a different case of the table name and a trailing ";" still find the index.
    db.execute("DROP INDEX [Mehr] ON [farben];");
    EXPECT_TRUE(db.sqlite("SELECT name FROM pragma_index_list('Farben')").isEmpty());
    db.execute("DROP TABLE Memos");
    EXPECT_TRUE(db.sqlite("SELECT name FROM sqlite_master WHERE name = 'Memos'").isEmpty());
}

// Each case must throw DbError with the given number and a message containing the given part. All
// numbers are kErrSyntax except 3085 for an undefined function.
TEST(JetTranslationErrors, RefusedStatements) {
    struct Case {
        const char* jet;
        int number;
        const char* textPart;
    };
    const Case cases[] = {
        {"SELECT 1; SELECT 2", kErrSyntax, "Characters found after end of SQL statement"},
        {"DELETE * FROM Termine;;", kErrSyntax, "Characters found after end"},
        {"SELECT 'abc", kErrSyntax, "string"},
        {"SELECT \"abc", kErrSyntax, "string"},
        {"SELECT [abc FROM t", kErrSyntax, "bracketing"},
        {"SELECT abc] FROM t", kErrSyntax, "bracketing"},
        {"SELECT * FROM t WHERE d = #1/1/2024", kErrSyntax, "date"},
        {"SELECT #13/13/2024#", kErrSyntax, "date"},
        {"SELECT #2/30/2024#", kErrSyntax, "date"},
        {"SELECT #25:00#", kErrSyntax, "date"},
        {"SELECT 1 +", kErrSyntax, "1 +"},
        {"SELECT (1 FROM t", kErrSyntax, "missing operator"},
        {"SELECT a b c FROM t", kErrSyntax, "after end"},
        {"SELECT FROM t", kErrSyntax, "missing operator"},
        {"SELECT * FROM", kErrSyntax, "FROM clause"},
        {"SELECT Foo(1)", 3085, "Undefined function 'Foo'"},
        {"SELECT Left('a')", kErrSyntax, "Wrong number of arguments"},
        {"SELECT a FROM t WHERE a == 1", kErrSyntax, "missing operator"},
        {"SELECT a FROM t WHERE b LIKE", kErrSyntax, "missing operator"},
        {"SELECT a FROM t WHERE b IS 1", kErrSyntax, "missing operator"},
        {"SELECT a FROM t WHERE b @ 1", kErrSyntax, "Invalid character"},
        {"", kErrSyntax, "Invalid SQL statement"},
        {"PRAGMA table_info(t)", kErrSyntax, "Invalid SQL statement"},
        {"INSERT INTO t (a) VALUES (1", kErrSyntax, "INSERT INTO"},
        {"UPDATE t SET a", kErrSyntax, "UPDATE"},
        {"DELETE FROM t LEFT JOIN u ON t.a = u.a", kErrSyntax, "Specify the table"},
        {"UPDATE t LEFT JOIN u ON t.a = u.a SET t.x = 1", kErrSyntax, "INNER JOIN"},
        {"CREATE TABLE t (a TEXT(300))", kErrSyntax, "field definition"},
        {"CREATE TABLE t (a OLEOBJECT)", kErrSyntax, "field definition"},
        {"CREATE TABLE t (a COUNTER, b AUTOINCREMENT)", kErrSyntax, "AutoNumber"},
        {"ALTER TABLE t ALTER COLUMN a LONG", kErrSyntax, "ALTER TABLE"},
        {"ALTER TABLE t ADD CONSTRAINT pk PRIMARY KEY (a)", kErrSyntax, "CREATE INDEX"},
        {"DROP INDEX i", kErrSyntax, "DROP"},
        {"SELECT TOP 0 * FROM t", kErrSyntax, "TOP"},
    };
    for (const Case& c : cases) {
        try {
            translateJetSql(QString::fromUtf8(c.jet));
            // Reached only when the translation did not throw; the loop goes on with the next
            // case.
            ADD_FAILURE() << "accepted: " << c.jet;
        } catch (const DbError& e) {
            EXPECT_EQ(e.number(), c.number) << c.jet;
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.textPart)))
                << c.jet << " -> " << e.what();
        }
    }
    // A trailing ";" and blanks after it are fine.
    EXPECT_NO_THROW(translateJetSql("SELECT * FROM Wochentage ;  \n"));
}

}  // namespace
}  // namespace db::testing

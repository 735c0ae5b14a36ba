// Jet's behaviour where SQLite's differs: result types of expressions, exact Currency sums,
// TOP with ties, SELECT ... INTO, WITH PRIMARY and names beyond ASCII.
#include "platform/db/base/field_type.h"
#include "platform/db/connection.h"
#include "platform/vb/ole_date.h"
#include "temp_database.h"

namespace db::testing {
namespace {

class JetSemantics : public TempDatabase {
  protected:
    void SetUp() override {
        TempDatabase::SetUp();
        db_.execute(
            "CREATE TABLE Posten (Kennummer COUNTER, Name TEXT(20), Preis CURRENCY, Menge LONG, "
            "Wann DATETIME)");
        for (int i = 0; i < 10; ++i) {
            db_.execute("INSERT INTO Posten (Name, Preis, Menge, Wann) VALUES (?, 0.1, ?, ?)",
                        {QStringLiteral("P%1").arg(i), i % 4, vb::Variant::fromDate(46000 + i)});
        }
    }
};

TEST_F(JetSemantics, DateExpressionsReadBackAsDates) {
    Recordset rs = db_.openRecordset(
        "SELECT #3/1/2026#, DateSerial(2026, 3, 1), DateAdd('d', 1, Wann), "
        "DateValue('1.3.2026'), Int(Now()), Max(Wann), Min(Wann), #3/1/2026# - 1, "
        "Wann - Wann, Year(Wann), Int(Wann), Wann + 1, Int(Menge), Menge + 1 FROM Posten GROUP "
        "BY Wann, Menge ORDER BY Wann");
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(rs.fields(i).type(), dbDate) << i;
        EXPECT_EQ(rs.fields(i).value().type(), vb::VarType::Date) << i;
    }
    EXPECT_EQ(rs.fields(7).type(), dbDate);
    EXPECT_NE(rs.fields(8).type(), dbDate) << "the difference of two dates is a number";
    EXPECT_NE(rs.fields(9).type(), dbDate);
    // Of a date column, its day and a number of days later are dates; of a number, numbers.
    EXPECT_EQ(rs.fields(10).type(), dbDate);
    EXPECT_EQ(rs.fields(11).value().type(), vb::VarType::Date);
    EXPECT_NE(rs.fields(12).type(), dbDate);
    EXPECT_NE(rs.fields(13).type(), dbDate);
    EXPECT_EQ(rs.fields(5).value().dateValue(), 46000);
}

TEST_F(JetSemantics, CurrencySumsAreExact) {
    Recordset rs = db_.openRecordset(
        "SELECT Sum(Preis) AS Summe, Sum(Menge) AS Stueck, Max(Preis) AS Hoechst FROM Posten");
    EXPECT_EQ(rs.fields("Summe").type(), dbCurrency);
    EXPECT_EQ(rs.value("Summe").type(), vb::VarType::Currency);
    EXPECT_EQ(rs.value("Summe").currencyScaled(), 10000);
    EXPECT_EQ(rs.value("Stueck").toDouble(), 0 + 1 + 2 + 3 + 0 + 1 + 2 + 3 + 0 + 1);
    EXPECT_EQ(rs.fields("Hoechst").type(), dbCurrency);
    // Also where a statement compares the sum.
    EXPECT_EQ(db_.openRecordset("SELECT Count(*) AS n FROM Posten HAVING Sum(Preis) = 1")
                  .value("n")
                  .toDouble(),
              10);
}

TEST_F(JetSemantics, TopReturnsTheRowsTiedWithTheLastOne) {
    // Menge: 0 1 2 3 0 1 2 3 0 1 - the first two in order are 0, 0, and the third is tied
    // with the fourth.
    Recordset rs = db_.openRecordset("SELECT TOP 2 Name FROM Posten ORDER BY Menge");
    EXPECT_EQ(rs.recordCount(), 3);
    rs = db_.openRecordset("SELECT TOP 4 Name FROM Posten ORDER BY Menge, Name");
    EXPECT_EQ(rs.recordCount(), 4);
    rs = db_.openRecordset("SELECT TOP 4 Name FROM Posten WHERE Menge > ? ORDER BY Menge DESC",
                           RecordsetType::Snapshot, {0});
    EXPECT_EQ(rs.recordCount(), 4) << "3, 3, 2, 2";
    rs = db_.openRecordset("SELECT TOP 5 Name FROM Posten ORDER BY Menge DESC");
    EXPECT_EQ(rs.recordCount(), 7) << "3, 3, 2, 2, and the three 1s";
}

TEST_F(JetSemantics, TopEndsAtTheLastRowWhereNoRowCanTieWithIt) {
    // Stores: 1 A (Menge 0), 2 B (Menge 0), 3 C (Menge 1).
    db_.execute("CREATE TABLE Lager (Kennummer COUNTER, Menge LONG, Ort TEXT(20))");
    for (const char* place : {"A", "B", "C"})
        db_.execute("INSERT INTO Lager (Menge, Ort) VALUES (?, ?)",
                    {place[0] == 'C' ? 1 : 0, QString::fromLatin1(place)});
    struct Case {
        const char* jet;
        QStringList names;
    };
    const Case cases[] = {
        // The key decides between the three rows of Menge 0.
        {"SELECT TOP 2 Name FROM Posten ORDER BY Menge, Kennummer", {"P0", "P4"}},
        {"SELECT TOP 2 Name FROM Posten ORDER BY Menge DESC, Posten.Kennummer DESC", {"P7", "P3"}},
        // A join on the key of the table it adds repeats no row.
        {"SELECT TOP 2 Posten.Name FROM (Posten LEFT JOIN Lager ON Posten.Kennummer = "
         "Lager.Kennummer) ORDER BY Posten.Menge, Posten.Kennummer",
         {"P0", "P4"}},
        // A join on another column does: both rows of P0 tie.
        {"SELECT TOP 1 Posten.Name FROM Posten INNER JOIN Lager ON Posten.Menge = Lager.Menge "
         "ORDER BY Posten.Kennummer",
         {"P0", "P0"}},
        // Tied in every key.
        {"SELECT TOP 2 Name FROM Posten ORDER BY Menge, Preis", {"P0", "P4", "P8"}},
        {"SELECT TOP 1 Lager.Ort FROM Lager LEFT JOIN Posten ON Lager.Kennummer = "
         "Posten.Kennummer ORDER BY Lager.Menge",
         {"A", "B"}},
    };
    for (const Case& c : cases) {
        QStringList names;
        for (Recordset rs = db_.openRecordset(QString::fromUtf8(c.jet)); !rs.eof(); rs.moveNext())
            names << rs.fields(0).value().toString();
        EXPECT_EQ(names, c.names) << c.jet;
    }
}

TEST_F(JetSemantics, SelectIntoKeepsTheDeclaredTypesAndSizes) {
    EXPECT_EQ(db_.execute(
                  "SELECT Name, Preis, Wann, DateAdd('d', 1, Wann) AS Danach, Menge * 2 AS Doppelt "
                  "INTO Kopie FROM Posten WHERE Menge = 1"),
              3);
    TableDef copy = db_.tableDefs().item("Kopie");
    EXPECT_EQ(copy.fields().item("Name").type(), dbText);
    EXPECT_EQ(copy.fields().item("Name").size(), 20);
    EXPECT_EQ(copy.fields().item("Preis").type(), dbCurrency);
    EXPECT_EQ(copy.fields().item("Wann").type(), dbDate);
    EXPECT_EQ(copy.fields().item("Danach").type(), dbDate);
    // Text keeps its length check and its comparison without regard to case.
    EXPECT_EQ(errorNumber(
                  [&] { db_.execute("INSERT INTO Kopie (Name) VALUES (?)", {QString(21, 'x')}); }),
              kErrFieldTooSmall);
    EXPECT_EQ(db_.openRecordset("SELECT Count(*) AS n FROM Kopie WHERE Name = 'p1'")
                  .value("n")
                  .toDouble(),
              1);
}

TEST_F(JetSemantics, WithPrimaryMakesThePrimaryKey) {
    db_.execute("CREATE TABLE Dokumente (tdt_id LONG, Titel TEXT(40))");
    db_.execute("CREATE UNIQUE INDEX idx_tdt_id ON Dokumente (tdt_id) WITH PRIMARY");
    IndexDef key = db_.tableDefs().item("Dokumente").indexes().item("idx_tdt_id");
    EXPECT_TRUE(key.primary());
    EXPECT_TRUE(key.unique());
    EXPECT_EQ(
        errorNumber([&] { db_.execute("CREATE INDEX Zweiter ON Dokumente (Titel) WITH PRIMARY"); }),
        kErrPrimaryKeyExists);
}

TEST_F(JetSemantics, NamesMatchWithoutRegardToCaseBeyondAscii) {
    db_.execute("CREATE TABLE Geräte (Größe LONG, Bezeichnung TEXT(20))");
    db_.execute("INSERT INTO GERÄTE (GRÖßE, Bezeichnung) VALUES (5, 'Waage')");
    db_.execute("UPDATE geräte SET größe = größe + 1");
    Recordset rs = db_.openRecordset("SELECT GRÖßE FROM GERÄTE WHERE Bezeichnung = 'waage'");
    EXPECT_EQ(rs.fields(0).value().toDouble(), 6);
    // Values keep their column's type under any spelling of its name.
    EXPECT_EQ(errorNumber([&] { db_.execute("UPDATE GERÄTE SET GRÖßE = 1E+12"); }),
              kErrNumericOverflow);
    // Letter by letter: "ß" is not "SS".
    EXPECT_NE(errorNumber([&] { db_.openRecordset("SELECT GROESSE FROM Geräte"); }), 0);
}

}  // namespace
}  // namespace db::testing
